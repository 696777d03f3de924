# `make` builds the editor, `make run` starts it, `make test` builds and runs every test.
# Each installs what is missing first (scripts/install-deps; SKIP_DEPS=1 skips that).
PRESET ?= default
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local

.PHONY: all run test build deps bench install package clean

# The editor alone; the compiler's output is shown only when the build fails.
all: deps
	@bash scripts/build-editor $(PRESET) $(JOBS)

deps:
	@bash scripts/install-deps

# Everything: the editor, the tests and the benchmarks.
build: deps
	cmake --preset $(PRESET) >/dev/null
	cmake --build --preset $(PRESET) -j $(JOBS)

# Starts the preset's editor in ./work, seeded from examples/ without overwriting.
run: all
	@bash scripts/run-editor build/$(PRESET)/velmora work

# Builds everything and runs every test; the output ends with CTest's summary.
test: build
	ctest --preset $(PRESET)

bench: PRESET = default
bench: build
	@bash bench/run-all build/default

# The binary, the man page and the sample configuration under $(PREFIX) (and $DESTDIR).
install: all
	cmake --install build/$(PRESET) --prefix $(PREFIX)

# A Debian package, velmora_<version>_<arch>.deb, in this directory.
package: all
	@bash scripts/make-package build/$(PRESET)

clean:
	rm -rf build
