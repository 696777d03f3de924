# The README's two commands. Both install what is missing first.
PRESET ?= default
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test build deps bench clean

deps:
	@bash scripts/install-deps

build: deps
	cmake --preset $(PRESET) >/dev/null
	cmake --build --preset $(PRESET) -j $(JOBS)

# Builds the optimised editor and starts it in ./work, seeded from examples/ without overwriting.
run: PRESET = default
run: build
	@bash scripts/run-editor build/default/velmora work

# Builds everything and runs every test; the output ends with CTest's summary.
test: build
	ctest --preset $(PRESET)

bench: PRESET = default
bench: build
	@bash bench/run-all build/default

clean:
	rm -rf build
