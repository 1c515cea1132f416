# Pinfall: make run | make test | make test-long | make bench | make test-sanitize | make fuzz
#          make web | make web-serve | make test-web
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: deps build run test test-long bench test-sanitize fuzz clean web web-deps web-serve test-web

deps:
	@./scripts/install-deps.sh

$(BUILD)/Makefile: CMakeLists.txt | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

build: deps $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/pinfall $(ARGS)

# Tests labelled "long" (about a minute each) run only in test-long.
test: build
	cd $(BUILD) && ctest -j $(JOBS) -LE long --output-on-failure

test-long: build
	cd $(BUILD) && PINFALL_LONG=1 ctest -j $(JOBS) -L long --output-on-failure

bench: build
	./$(BUILD)/pinfall_bench $(BENCH_ARGS)

# Leaks inside third-party libraries (SDL, Mesa, fonts) are listed in tests/lsan.supp; ours are not.
SANITIZE_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
test-sanitize: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DPINFALL_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)
	cd build-asan && $(SANITIZE_ENV) ctest -j $(JOBS) -LE long --output-on-failure

FUZZ_SECONDS ?= 30
fuzz: deps
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DPINFALL_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS) --target fuzz_all
	./scripts/run-fuzz.sh build-fuzz $(FUZZ_SECONDS)

# The browser build. Its static libraries are built once from Debian's source packages into a
# sysroot under WEB_CACHE, which make clean leaves alone (scripts/web-sysroot.sh).
BUILD_WEB ?= build-web
WEB_CACHE ?= $(HOME)/.cache/pinfall-web
WEB_PORT ?= 8018
web-deps: deps
	@./scripts/web-deps.sh

web: web-deps $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS) --target pinfall_assetgen
	sysroot=$$(JOBS=$(JOBS) ./scripts/web-sysroot.sh "$(WEB_CACHE)" | tail -n 1) && \
	cmake -S . -B $(BUILD_WEB) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/web/toolchain.cmake -DPINFALL_WEB_SYSROOT=$$sysroot \
	  -DPINFALL_HOST_ASSETGEN=$(CURDIR)/$(BUILD)/pinfall_assetgen
	cmake --build $(BUILD_WEB) -j $(JOBS)

web-serve: web
	python3 web/serve.py $(BUILD_WEB) $(WEB_PORT)

# Plays the page in Debian's chromium through playwright-core (from npm, into web/test).
test-web: web
	cd web/test && npm ci --no-audit --no-fund --loglevel=error
	node web/test/test-web.mjs $(BUILD_WEB)

clean:
	rm -rf $(BUILD) build-asan build-fuzz $(BUILD_WEB)
