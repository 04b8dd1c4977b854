# The front door: `make play` and `make test` do all the set-up on a fresh clone.
BUILD ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all play test bench fuzz install package clean

all:
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS)

play: all
	@sh scripts/play.sh $(BUILD)

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Installs into PREFIX; DESTDIR, when given, is put before every installed path.
install: all
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix $(PREFIX)

# Builds the Debian package (installing into /usr) in the build tree.
package: all
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD)
