# `make` builds the editor, `make run` starts it, `make test` builds and runs every test.
# Each installs what is missing first (scripts/install-deps; SKIP_DEPS=1 skips that): `make`,
# `make run` and `make install` what the editor needs, `make test` what the tests and style
# checks need besides, `make bench` the benchmarks' needs too. Each step shows one line; the
# compiler's output is shown only when a build fails (it is in build/<preset>/*.log).
PRESET ?= default
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
# The package set `make build` installs; bench asks for its larger one.
DEPS_SET = test

.PHONY: all run test build bench install package clean

# The editor alone.
all:
	@bash scripts/install-deps run
	@bash scripts/build-editor $(PRESET) $(JOBS)

# Everything: the editor, the tests and the benchmarks.
build:
	@bash scripts/install-deps $(DEPS_SET)
	@bash scripts/build-editor $(PRESET) $(JOBS) all

# Starts the preset's editor in ./work, seeded from examples/ without overwriting.
run: all
	@bash scripts/run-editor build/$(PRESET)/velmora work

# Builds everything and runs every test; one line per test, then the failed and skipped ones.
test: build
	@bash scripts/run-tests $(PRESET)

bench: PRESET = default
bench: DEPS_SET = bench
bench: build
	@bash bench/run-all build/default

# The binary, the man page and the sample configuration under $(PREFIX) (and $DESTDIR).
install: all
	cmake --install build/$(PRESET) --prefix $(PREFIX)

# A Debian package, velmora_<version>_<arch>.deb, in this directory.
package:
	@bash scripts/install-deps package
	@bash scripts/build-editor $(PRESET) $(JOBS)
	@bash scripts/make-package build/$(PRESET)

clean:
	rm -rf build
