# The front door: `make play` and `make test` do all the set-up on a fresh clone.
BUILD ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BENCH_BUILD ?= build-release
FUZZ_SECONDS ?= 60

.PHONY: all play test bench fuzz install package clean

all:
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS)

play: all
	@sh scripts/play.sh $(BUILD)

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The benchmarks, in a release build of their own: prints one table of
# figures, each beside its baseline (bench/README.md says what they mean).
bench:
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DGRIMSTAY_BENCH=ON -DGRIMSTAY_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@sh bench/run.sh $(BENCH_BUILD)

# The libFuzzer targets, built with clang in build-fuzz, each run for
# FUZZ_SECONDS from its seed corpus (fuzz/run.sh).
fuzz:
	bash fuzz/run.sh $(FUZZ_SECONDS)

# Installs into PREFIX; DESTDIR, when given, is put before every installed path.
install: all
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix $(PREFIX)

# Builds the Debian package (installing into /usr) in the build tree.
package: all
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD)
