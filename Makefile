# Quick start on a fresh Debian 12 machine:
#   make run    - installs what is missing, builds, starts the program on the simulated sensor
#   make test   - installs what is missing, builds, runs the whole test suite

PRESET   ?= dev
BUILDDIR := build/$(PRESET)
# The Debian packages to build and test; locales holds the sources from which
# the tests generate a German locale.
DEBS     := cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools qt6-serialport-dev \
            libqcustomplot-dev libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth clang-format \
            locales
SUDO     := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS     ?= $(shell nproc)

.PHONY: all deps configure build run test check format bench clean

all: build

# Installs only the Debian packages that are not there yet.
deps:
	@missing=""; for p in $(DEBS); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -q && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q $$missing; \
	fi

configure: deps
	@[ -f $(BUILDDIR)/build.ninja ] || cmake --preset $(PRESET)

build: configure
	cmake --build $(BUILDDIR) -j $(JOBS)

run: build
	$(BUILDDIR)/kvor-mx-reruz --simulate $(ARGS)

test: build
	QT_QPA_PLATFORM=offscreen ctest --test-dir $(BUILDDIR) --output-on-failure --no-tests=error -j $(JOBS) $(CTEST_ARGS)

# Formatting, and the layers: one-way includes and links, no mutable globals
# in core/, link/ and protocol/.
check: build
	.ci/check-format
	.ci/check-layers $(BUILDDIR)

format: deps
	clang-format -i $$(git ls-files '*.cpp' '*.h')

bench: build
	$(BUILDDIR)/bench/kvor-bench

clean:
	rm -rf build
