# Thin wrapper over CMake: `make run` builds and starts the calculator,
# `make test` builds everything and runs every test.
BUILD ?= build
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 20
BENCH_FLAGS ?=

.PHONY: run test build clean sanitize-test fuzz bench

$(BUILD)/CMakeCache.txt:
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j 2 >$(BUILD)/build.log 2>&1 || { cat $(BUILD)/build.log; exit 1; }

run: $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j 2 --target adiabat >$(BUILD)/build.log 2>&1 || { cat $(BUILD)/build.log; exit 1; }
	@$(BUILD)/adiabat

test: build
	@cd $(BUILD) && ctest --output-on-failure -j 2

# Every test again, everything built with AddressSanitizer and UBSan.
sanitize-test:
	@$(MAKE) --no-print-directory test BUILD=build-sanitize CMAKE_FLAGS=-DADIABAT_SANITIZE=ON

# The fuzz targets (clang), FUZZ_SECONDS each from the seed corpora.
fuzz:
	@CXX=clang++ $(MAKE) --no-print-directory build BUILD=build-fuzz \
	  CMAKE_FLAGS="-DADIABAT_FUZZ=ON -DBUILD_TESTING=OFF -DCMAKE_CXX_COMPILER=clang++"
	@bash fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

# The speed benchmarks (Google Benchmark).
bench: build
	@test -x $(BUILD)/bench/adiabat_bench || { echo "Google Benchmark not found: no benchmarks built"; exit 1; }
	@$(BUILD)/bench/adiabat_bench $(BENCH_FLAGS)

clean:
	rm -rf $(BUILD)
