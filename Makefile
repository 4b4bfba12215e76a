# SPDX-License-Identifier: GPL-3.0-or-later
# Quick start on a fresh Debian 12 machine:
#   make run    - installs what is missing, builds, starts the program on the simulated sensor
#   make test   - installs what is missing, builds, runs the whole test suite

PRESET   ?= dev
BUILDDIR := build/$(PRESET)
# The Debian packages to build and test; locales holds the sources from which
# the tests generate a German locale, ser2net is the serial device server of
# the network link's end-to-end tests, python3-serial (pyserial) their second
# RFC 2217 server; qt6-l10n-tools (lupdate, lrelease) and qt6-tools-dev (their
# CMake functions, Qt6LinguistTools) build the window's German translation.
# scdoc writes the manual pages, man-db (man -l) reads them in the install test.
DEBS     := cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-svg-dev \
            qt6-l10n-tools qt6-tools-dev libqcustomplot-dev libgtest-dev libgmock-dev libbenchmark-dev \
            xvfb xauth clang-format locales ser2net python3-serial scdoc man-db
# Fuzzing needs clang with its runtimes (libFuzzer, ASan, UBSan) and
# llvm-symbolizer for readable stacks; the sanitizer suite builds with g++.
FUZZ_DEBS := clang libclang-rt-14-dev llvm
# The .deb: dpkg-shlibdeps (dpkg-dev) and file find its dependencies; the
# validators of the desktop entry and the AppStream metainfo check them,
# lintian the package.
PACKAGE_DEBS := dpkg-dev file desktop-file-utils appstream lintian
SUDO     := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS     ?= $(shell nproc)
# Seconds per fuzz target for make fuzz.
FUZZ_SECONDS ?= 600
# The sanitizer suite: leaks are errors (Qt, offscreen, needs no
# suppressions: what it keeps until exit is still reachable), as are uses of
# a returned function's stack and of globals before their initialisation;
# undefined behaviour stops the test with a stack. The programs the e2e
# tests start inherit the options.
SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_string_checks=1 \
                 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

.PHONY: all deps configure build run test check format bench bench-line soak deps-fuzz test-asan fuzz \
        deps-package package icons clean

all: build

# Installs only the Debian packages that are not there yet.
define install_missing
	@missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -q && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q $$missing; \
	fi
endef

deps:
	$(call install_missing,$(DEBS))

deps-fuzz: deps
	$(call install_missing,$(FUZZ_DEBS))

configure: deps
	@[ -f $(BUILDDIR)/build.ninja ] || cmake --preset $(PRESET)

build: configure
	cmake --build $(BUILDDIR) -j $(JOBS)

# Only what it runs: the program (with its simulated sensor) and kvor-sim.
run: configure
	cmake --build $(BUILDDIR) -j $(JOBS) --target kvor-mx-reruz kvor-sim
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

# The program against the line's limit and a minimal reference client, with
# the whole program's CPU, start time and memory over MINUTES of RUN (default
# 1): one table. Without a display it runs under Xvfb when there is one, else
# offscreen.
bench: configure
	cmake --build $(BUILDDIR) -j $(JOBS) --target kvor-perf
	$(if $(DISPLAY),,$(if $(shell command -v xvfb-run),xvfb-run -a)) \
	  $(BUILDDIR)/bench/kvor-perf --minutes $(or $(MINUTES),1)

# How closely the simulated sensor alone keeps the line's pace (Google Benchmark).
bench-line: configure
	cmake --build $(BUILDDIR) -j $(JOBS) --target kvor-bench
	$(BUILDDIR)/bench/kvor-bench

# RUN, VIDEO and recordings with random faults against the simulated sensor
# for MINUTES (default 30): crashes, resident memory and frames.
soak: configure
	cmake --build $(BUILDDIR) -j $(JOBS) --target kvor-soak
	$(BUILDDIR)/bench/kvor-soak --minutes $(or $(MINUTES),30)

# The whole suite under AddressSanitizer (leaks included) and UBSan: the asan
# preset, built with g++.
test-asan: deps
	@[ -f build/asan/build.ninja ] || cmake --preset asan
	cmake --build build/asan -j $(JOBS)
	$(SANITIZER_ENV) QT_QPA_PLATFORM=offscreen ctest --test-dir build/asan --output-on-failure \
	  --no-tests=error -j $(JOBS) $(CTEST_ARGS)

# Every fuzz target for FUZZ_SECONDS on a work copy of its seed corpus
# (build/fuzz/work); one summary line per target; a crash fails.
fuzz: deps-fuzz
	cmake --preset fuzz >/dev/null
	cmake --build build/fuzz -j $(JOBS) --target fuzz-targets
	fuzz/run-all $(FUZZ_SECONDS)

deps-package: deps
	$(call install_missing,$(PACKAGE_DEBS))

# The Debian package $(BUILDDIR)/kvor-mx-reruz_VERSION_ARCH.deb, after the
# install test (cmake --install into a temporary prefix, with the validators).
package: deps-package build
	ctest --test-dir $(BUILDDIR) --output-on-failure --no-tests=error -L install
	rm -f $(BUILDDIR)/kvor-mx-reruz_*.deb
	cd $(BUILDDIR) && cpack -G DEB
	dpkg-deb -I $(BUILDDIR)/kvor-mx-reruz_*.deb
	lintian --fail-on error,warning $(BUILDDIR)/kvor-mx-reruz_*.deb

# The PNG icons from packaging/icons/de.kvor.MxReruz.svg, after a change to it.
icons:
	$(call install_missing,librsvg2-bin)
	for s in 16 24 32 48 64 128 256; do \
	  rsvg-convert -w $$s -h $$s packaging/icons/de.kvor.MxReruz.svg \
	    -o packaging/icons/$${s}x$${s}/de.kvor.MxReruz.png; \
	done

clean:
	rm -rf build
