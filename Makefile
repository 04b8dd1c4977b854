# The front door: `make play` and `make test` do all the set-up on a fresh clone.
# ARCH=arm64 or ARCH=armhf builds for Linux on ARM with Debian's cross
# compilers, in build-ARCH; `make test ARCH=...` runs the tests under
# qemu-user and `make package ARCH=...` makes that architecture's package.
ARCH ?=
ifeq ($(ARCH),)
BUILD ?= build
CROSS :=
else ifneq ($(filter $(ARCH),arm64 armhf),)
BUILD ?= build-$(ARCH)
CROSS := -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchain-$(ARCH).cmake
else
$(error ARCH must be arm64 or armhf, or left out for this machine's own)
endif
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BENCH_BUILD ?= build-release
WINDOWS_BUILD ?= build-windows
FUZZ_SECONDS ?= 60
# Checks for the Debian packages a task needs and installs them as root
# (scripts/needs.sh); NEEDS=true skips the check.
NEEDS ?= sh scripts/needs.sh

.PHONY: all programs play test bench fuzz install package windows windows-test clean

all:
	cmake -S . -B $(BUILD) $(CROSS)
	cmake --build $(BUILD) -j $(JOBS)

# Only the two programs: the build needs CMake and a C++20 compiler, and
# leaves the tests out unless GoogleTest is there (GRIMSTAY_TESTS=AUTO).
# Two at once (make play in two terminals, for two local nodes) build one
# after the other, under a lock in the build tree, instead of breaking each
# other's build.
programs:
	@$(NEEDS) play
	@mkdir -p $(BUILD)
	@sh scripts/locked.sh $(BUILD)/build.lock \
	  sh -c 'cmake -S . -B $(BUILD) && cmake --build $(BUILD) -j $(JOBS) --target grimstay initgs'

play: programs
	@sh scripts/play.sh $(BUILD)

# Insists on the tests (GRIMSTAY_TESTS=ON), also in a build that play made
# without them.
test:
	@$(NEEDS) test $(if $(ARCH),cross)
	cmake -S . -B $(BUILD) $(CROSS) -DGRIMSTAY_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)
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

# Installs into PREFIX; DESTDIR, when given, is put before every installed
# path. Besides the two programs it installs gsadmin, which needs CLI11 and
# nlohmann/json (GRIMSTAY_ADMIN=ON insists on them).
install:
	@$(NEEDS) install $(if $(ARCH),cross)
	cmake -S . -B $(BUILD) $(CROSS) -DGRIMSTAY_ADMIN=ON
	cmake --build $(BUILD) -j $(JOBS) --target grimstay initgs gsadmin
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix $(PREFIX)

# Builds the Debian package (installing into /usr) in the build tree, gsadmin
# in it: grimstay_VERSION-1_ARCH.deb, of this machine's architecture or ARCH.
package:
	@$(NEEDS) package $(if $(ARCH),cross)
	cmake -S . -B $(BUILD) $(CROSS) -DGRIMSTAY_ADMIN=ON
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && cpack -G DEB

# The three programs for 64-bit Windows, cross-compiled with MinGW-w64 and
# linked statically, packed as grimstay-VERSION-win64.zip in WINDOWS_BUILD.
windows:
	@$(NEEDS) windows
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
	  -DGRIMSTAY_ADMIN=ON -DGRIMSTAY_TESTS=OFF
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target windowszip

# The tests built for Windows, run under Wine (in a Wine prefix of the build
# tree's own, made on the first run).
windows-test:
	@$(NEEDS) windows
	cmake -S . -B $(WINDOWS_BUILD)-test -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DGRIMSTAY_TESTS=ON
	cmake --build $(WINDOWS_BUILD)-test -j $(JOBS)
	cd $(WINDOWS_BUILD)-test && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
