# Pinfall: make run | make test | make test-long | make bench | make test-sanitize | make fuzz
#          make package | make test-package | make web | make web-serve | make test-web
BUILD ?= build
PACKAGE_BUILD ?= build-package
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: deps build build-all run test test-long bench test-sanitize fuzz package test-package clean \
  web web-serve test-web bench-web

# What building and playing needs; each target below asks for what it needs on top.
deps:
	@./scripts/install-deps.sh run

# Configure (again) each time: cheap, and it picks up what install-deps just installed.
build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DPINFALL_BOX2D_SOURCE="$$(./scripts/box2d-source.sh)" $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target pinfall

run: build
	./$(BUILD)/pinfall $(ARGS)

# Everything, tests and benchmarks included.
build-all:
	@./scripts/install-deps.sh run test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DPINFALL_TESTS=ON \
	  -DPINFALL_BOX2D_SOURCE="$$(./scripts/box2d-source.sh)" $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# Tests labelled "long" (about a minute each) run only in test-long.
test: build-all
	cd $(BUILD) && ctest -j $(JOBS) -LE long --output-on-failure

test-long: build-all
	cd $(BUILD) && PINFALL_LONG=1 ctest -j $(JOBS) -L long --output-on-failure

# Fails when a figure misses its goal (each is printed with its goal at the end).
bench: build-all
	@./scripts/install-deps.sh bench
	./$(BUILD)/pinfall_bench $(BENCH_ARGS)

# Leaks inside third-party libraries (SDL, Mesa, fonts) are listed in tests/lsan.supp; ours are not.
SANITIZE_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
test-sanitize:
	@./scripts/install-deps.sh test sanitize
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DPINFALL_SANITIZE=ON -DPINFALL_TESTS=ON
	cmake --build build-asan -j $(JOBS)
	cd build-asan && $(SANITIZE_ENV) ctest -j $(JOBS) -LE long --output-on-failure

FUZZ_SECONDS ?= 30
fuzz:
	@./scripts/install-deps.sh sanitize
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DPINFALL_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS) --target fuzz_all
	./scripts/run-fuzz.sh build-fuzz $(FUZZ_SECONDS)

# The Debian packages (pinfall, pinfall-data, pinfall-dbgsym), built on their own tree for the
# /usr prefix, without the tests, with Debian's build flags (dpkg-buildflags, all hardening on:
# fortify, stack protector, relro, bindnow) and debug symbols for the symbols package.
PACKAGE_FLAGS = export DEB_BUILD_MAINT_OPTIONS=hardening=+all; \
  cppflags="$$(dpkg-buildflags --get CPPFLAGS)"; \
  cflags="$$(dpkg-buildflags --get CFLAGS) $$cppflags"; cxxflags="$$(dpkg-buildflags --get CXXFLAGS) $$cppflags"; \
  ldflags="$$(dpkg-buildflags --get LDFLAGS)"
package:
	@./scripts/install-deps.sh package
	$(PACKAGE_FLAGS); cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DPINFALL_TESTS=OFF \
	  -DCMAKE_C_FLAGS="$$cflags" -DCMAKE_CXX_FLAGS="$$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$$ldflags"
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	rm -f $(PACKAGE_BUILD)/*.deb $(PACKAGE_BUILD)/*.ddeb
	cd $(PACKAGE_BUILD) && cpack -G DEB
	./scripts/package-dbgsym.sh $(PACKAGE_BUILD)/pinfall-dbgsym_*.ddeb
	@ls $(PACKAGE_BUILD)/*.deb $(PACKAGE_BUILD)/*.ddeb

# Lints every package (lintian --pedantic: any error or warning fails), installs them with apt into
# a fresh Debian root (debootstrap, kept in PACKAGE_CACHE), plays the game from there (a
# screenshot, the window under Xvfb, a crash and its log), and purges them.
PACKAGE_CACHE ?= $(HOME)/.cache/pinfall-package
test-package: package
	@./scripts/install-deps.sh desktop
	PACKAGE_CACHE="$(PACKAGE_CACHE)" ./scripts/test-package.sh $(PACKAGE_BUILD)

# The browser build. Its static libraries are built once from Debian's source packages into a
# sysroot under WEB_CACHE, which make clean leaves alone (scripts/web-sysroot.sh). The sprites
# come from the desktop build's generator.
BUILD_WEB ?= build-web
WEB_CACHE ?= $(or $(PINFALL_WEB_CACHE),$(HOME)/.cache/pinfall-web)
WEB_PORT ?= 8018
web:
	@./scripts/install-deps.sh run web
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target pinfall_assetgen
	sysroot=$$(JOBS=$(JOBS) ./scripts/web-sysroot.sh "$(WEB_CACHE)" | tail -n 1) && \
	cmake -S . -B $(BUILD_WEB) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/web/toolchain.cmake -DPINFALL_WEB_SYSROOT="$$sysroot" \
	  -DPINFALL_HOST_ASSETGEN=$(CURDIR)/$(BUILD)/pinfall_assetgen
	cmake --build $(BUILD_WEB) -j $(JOBS)

web-serve: web
	python3 web/serve.py $(BUILD_WEB) $(WEB_PORT)

# Plays the page in Debian's chromium through playwright-core (from npm, into web/test).
test-web: web
	cd web/test && npm ci --no-audit --no-fund --loglevel=error
	node web/test/test-web.mjs $(BUILD_WEB)

# The same run, with the first-frame and frame-interval targets held (on a quiet machine).
bench-web: web
	cd web/test && npm ci --no-audit --no-fund --loglevel=error
	PINFALL_WEB_TARGETS=hold node web/test/test-web.mjs $(BUILD_WEB)

clean:
	rm -rf $(BUILD) $(PACKAGE_BUILD) build-asan build-fuzz $(BUILD_WEB)
