# Thin front end over CMake. `make test` is what CI runs.
JOBS ?= $(shell nproc)
BUILD ?= build

.PHONY: all host dos dos-tools dos-test freedos-test screenshots sanitize fuzz fuzz-build fuzz-replay test check deps run clean dist dist-zip differential
.PHONY: deps-build deps-package deps-dos deps-windows deps-check deps-ports deps-test

# The one version, as CMake reads it from the project() line: every build
# folder holds it in version.txt, which a recipe reads once its build is
# configured.
version = $(file < $(1)/version.txt)
DOS_ZIP = $(BUILD)/dist/filtmend-$(call version,$(BUILD)/dos)-dos.zip
WINDOWS_ZIP = $(BUILD)/dist/filtmend-$(call version,$(BUILD)/windows)-windows.zip

all: host

# The Debian packages of one group (tools/install-deps says which): a target
# asks only for what it needs.
deps: deps-test
deps-build deps-package deps-dos deps-windows deps-check deps-ports deps-test:
	@tools/install-deps $(@:deps-%=%)

# The configurations are CMakePresets.json's; BUILD moves their folders.
host: deps-test
	cmake --preset host -B $(BUILD)/host
	cmake --build $(BUILD)/host -j $(JOBS)

# The native program as it is installed and packaged: the Release
# configuration, without the tests.
RELEASE = $(BUILD)/release
.PHONY: release
release: deps-build
	cmake --preset release -B $(RELEASE)
	cmake --build $(RELEASE) -j $(JOBS) --target filtmend demo-target docs

# The native program on a demo folder, with a fresh QBASIC.EXE to patch
# every time.
run: release
	$(RELEASE)/demo-target $(BUILD)/demo
	cd $(BUILD)/demo && $(abspath $(RELEASE))/filtmend

# The native program and its man page under PREFIX (DESTDIR honoured).
PREFIX ?= /usr/local
.PHONY: install
install: release
	cmake --install $(RELEASE) --prefix $(PREFIX) --strip

# Takes away what make install put there: the same PREFIX and DESTDIR.
.PHONY: uninstall
uninstall: release
	tools/uninstall $(RELEASE) $(PREFIX)

# The Debian package of the native program, under the name CPack gives it,
# the same byte for byte from every build of one commit: its dates are the
# commit's (or, in a tree without git, such as the source archive, those of
# its files).
SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct 2>/dev/null || stat -c %Y CMakeLists.txt)
DEB = $(RELEASE)/filtmend_$(call version,$(RELEASE))_$(shell dpkg --print-architecture).deb
.PHONY: package
package: deps-package release
	cd $(RELEASE) && SOURCE_DATE_EPOCH=$(SOURCE_DATE_EPOCH) cpack -G DEB

dos: deps-dos
	cmake --preset dos -B $(BUILD)/dos
	cmake --build $(BUILD)/dos -j $(JOBS)

# filtmend.exe and its unit tests, cross-built with MinGW-w64: for 64-bit
# Windows in build/windows, for 32-bit Windows in build/windows-i686.
.PHONY: windows windows-zip
windows: deps-windows
	cmake --preset windows -B $(BUILD)/windows
	cmake --build $(BUILD)/windows -j $(JOBS)
	cmake --preset windows-i686 -B $(BUILD)/windows-i686
	cmake --build $(BUILD)/windows-i686 -j $(JOBS)

# The Windows release archive from both Windows builds.
windows-zip: windows
	tools/make-windows-zip $(BUILD)/windows/filtmend.exe $(BUILD)/windows-i686/filtmend.exe \
	    $(call version,$(BUILD)/windows) $(WINDOWS_ZIP)

# The test-only DOS tools, in $(BUILD)/dos/tools: not part of FILTMEND.COM's build.
dos-tools: dos
	cmake --build $(BUILD)/dos -j $(JOBS) --target dos-test-tools

# The DOS release archive (FreeDOS package layout) from the DOS build.
dist-zip: dos
	tools/make-dist-zip $(BUILD)/dos/FILTMEND.COM $(call version,$(BUILD)/dos) $(DOS_ZIP)

# What a release hands out, in dist/: the DOS and Windows archives, the
# source archive of the last commit and the Debian package of the native
# program.
dist: dist-zip windows-zip package
	tools/make-dist $(call version,$(BUILD)/dos) $(DOS_ZIP) $(WINDOWS_ZIP) $(DEB) dist

# FILTMEND.COM under DOSBox on its own, without the host build.
dos-test: dist-zip dos-tools
	cmake -S tests/dosbox -B $(BUILD)/dosbox-tests -DFILTMEND_DOS_BUILD=$(CURDIR)/$(BUILD)/dos
	cmake --build $(BUILD)/dosbox-tests -j $(JOBS)
	cd $(BUILD)/dosbox-tests && ctest --output-on-failure -j $(JOBS)

# FILTMEND.COM on FreeDOS under QEMU on its own.
freedos-test: host dos-tools
	cd $(BUILD)/host && ctest --output-on-failure -j $(JOBS) -L freedos

# Pictures of FILTMEND.COM's screen on FreeDOS for the README, in docs/screens.
screenshots: host dos-tools
	$(BUILD)/host/tests/freedos/freedos_screenshots docs/screens

# Every test binary of the host build once more under the address and
# undefined-behaviour sanitizers, through CTest. The suites labelled here
# (the DOS runners on both emulators, the differential runs, the archive,
# the package, the Windows tests and the ports) test what other builds
# made, which have no sanitizers; so do the package's tests among the
# native program's (Package.*, in a binary of other tests).
SANITIZE_SKIP_LABELS = ^(dosbox|freedos|freedos-486|differential|dist|package|windows|ports)$$
sanitize: deps-test
	cmake --preset sanitize -B $(BUILD)/sanitize
	cmake --build $(BUILD)/sanitize -j $(JOBS)
	cd $(BUILD)/sanitize && ctest --output-on-failure -j $(JOBS) -LE '$(SANITIZE_SKIP_LABELS)' -E '^Package[.]'

# The libFuzzer targets (clang), in one build with the address sanitizer
# and in one with the undefined-behaviour sanitizer.
FUZZ_TARGETS = program_fuzz mirror_fuzz
fuzz-build: deps-test
	cmake --preset fuzz -B $(BUILD)/fuzz
	cmake --build $(BUILD)/fuzz -j $(JOBS) --target $(FUZZ_TARGETS)
	cmake --preset fuzz-ubsan -B $(BUILD)/fuzz-ubsan
	cmake --build $(BUILD)/fuzz-ubsan -j $(JOBS) --target $(FUZZ_TARGETS)

# Not part of the tests: every target in both builds for FUZZ_SECONDS, on
# FUZZ_WORKERS cores each.
FUZZ_SECONDS ?= 60
fuzz: fuzz-build
	tools/fuzz $(BUILD) $(FUZZ_SECONDS)

# Generated scenarios from seed FROM on: SEEDS of them on the modelled PC
# and on every emulated machine that can stage them, which must agree.
# `make test` plays a fixed set of them (tests/differential).
# ONLY=msdos4 (a comma list of dos, freedos, msdos4) plays them on those
# machines alone; DIFFERENTIAL_JOBS runs at once (all cores unless set).
SEEDS ?= 1000
FROM ?= 1
ONLY ?=
DIFFERENTIAL_JOBS ?=
differential: host dos-tools
	$(BUILD)/host/tests/differential/differential --from $(FROM) --count $(SEEDS) \
	    $(if $(ONLY),--only $(ONLY)) $(if $(DIFFERENTIAL_JOBS),--jobs $(DIFFERENTIAL_JOBS))

# Part of the tests: a few seconds of each target over its seeds and the
# kept crash inputs, in both builds.
fuzz-replay: fuzz-build
	cd $(BUILD)/fuzz && ctest --output-on-failure -j $(JOBS) -L fuzz
	cd $(BUILD)/fuzz-ubsan && ctest --output-on-failure -j $(JOBS) -L fuzz

# The native program and its unit tests for other compilers and
# processors, each in its own folder (build/clang, build/m32, build/s390x,
# build/aarch64): the host build's tests run them, the cross builds under
# qemu-user (tests/ports).
PORTS = clang m32 s390x aarch64
.PHONY: ports $(PORTS:%=port-%)
ports: $(PORTS:%=port-%)
$(PORTS:%=port-%): deps-ports
	cmake --preset $(@:port-%=%) -B $(BUILD)/$(@:port-%=%)
	cmake --build $(BUILD)/$(@:port-%=%) -j $(JOBS)

# The whole proof: every configuration, both emulators, Wine, qemu-user,
# the package, the differential runs and the fuzz targets' replay; then
# how many tests were skipped, and why.
test: host dist-zip dos-tools windows-zip sanitize package fuzz-replay ports
	cd $(BUILD)/host && { ctest --output-on-failure -j $(JOBS); status=$$?; $(CURDIR)/tests/report-skips .; exit $$status; }

# The quick proof for the edit loop: FILTMEND.COM built (a change that
# breaks the 16-bit build shows here), the unit tests and the scenarios on
# the modelled PC (once more twice over in a shuffled order), and the
# checks of the layers; no emulator, terminal or other configuration, and
# only the packages of the builds and of the unit tests.
check: deps-check
	cmake --preset dos -B $(BUILD)/dos
	cmake --build $(BUILD)/dos -j $(JOBS)
	cmake --preset host -B $(BUILD)/host
	cmake --build $(BUILD)/host -j $(JOBS) --target unit_tests program_tests native_unit_tests host_unit_tests filtmend
	cd $(BUILD)/host && ctest --output-on-failure -j $(JOBS) -L check

clean:
	rm -rf $(BUILD)
