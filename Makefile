# Pinfall: make run | make test | make test-long | make bench | make test-sanitize | make fuzz
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: deps build run test test-long bench test-sanitize fuzz clean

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

clean:
	rm -rf $(BUILD) build-asan build-fuzz
