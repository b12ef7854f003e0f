# Thin wrapper over CMake and its presets (CMakePresets.json): `make run`
# builds and starts the calculator, `make test` builds everything and runs
# every test. The build's output goes to BUILD_DIR/build.log and is shown
# when the build fails; `make test` also shows the compiler's warnings.
#
# CMAKE_FLAGS are extra configure settings, e.g. CMAKE_FLAGS=-DADIABAT_WERROR=ON.
# The configure step runs on every call (quietly; a second or so when nothing
# changed), so that new CMAKE_FLAGS apply to an existing build folder too;
# they stay in its cache like any -D setting.
PRESET ?= default
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 20
BENCH_FLAGS ?=

# The presets' build folders.
BUILD_DIR = $(if $(filter default,$(PRESET)),build,build-$(PRESET))

# Where `make install` puts the programs, manual pages and Python module.
PREFIX ?= /usr/local

.PHONY: run test build configure clean sanitize-test tsan-test thorough fuzz bench install

configure:
	@mkdir -p $(BUILD_DIR)
	@cmake --preset $(PRESET) $(CMAKE_FLAGS) >$(BUILD_DIR)/configure.log 2>&1 \
	  || { cat $(BUILD_DIR)/configure.log; exit 1; }

build: configure
	@cmake --build --preset $(PRESET) >$(BUILD_DIR)/build.log 2>&1 || { cat $(BUILD_DIR)/build.log; exit 1; }
	@! grep -h -F -e 'warning:' -e 'CMake Warning' -A 2 $(BUILD_DIR)/configure.log $(BUILD_DIR)/build.log \
	  || echo "(warnings above: $(BUILD_DIR)/configure.log, $(BUILD_DIR)/build.log)"

run: configure
	@cmake --build --preset $(PRESET) --target adiabat >$(BUILD_DIR)/build.log 2>&1 \
	  || { cat $(BUILD_DIR)/build.log; exit 1; }
	@$(BUILD_DIR)/adiabat

test: build
	@ctest --preset $(PRESET)

# Every test again, everything built with AddressSanitizer and UBSan.
sanitize-test:
	@$(MAKE) --no-print-directory test PRESET=sanitize

# The tests whose rows run on several threads (label `threads`), everything
# built with ThreadSanitizer.
tsan-test:
	@$(MAKE) --no-print-directory build PRESET=tsan
	@ctest --preset tsan

# The thorough tier on the sanitize build: the sweep's invariants over random
# option sets (10,000 unless configured with -DADIABAT_RANDOM_SWEEPS=N).
thorough:
	@$(MAKE) --no-print-directory build PRESET=sanitize
	@ctest --preset thorough

# The fuzz targets (clang), FUZZ_SECONDS each from the seed corpora;
# findings are kept in fuzz-out/.
fuzz:
	@$(MAKE) --no-print-directory build PRESET=fuzz
	@FUZZ_SECONDS=$(FUZZ_SECONDS) bash fuzz/run.sh build-fuzz

# The speed benchmarks (Google Benchmark).
bench: build
	@test -x $(BUILD_DIR)/bench/adiabat_bench || { echo "Google Benchmark not found: no benchmarks built"; exit 1; }
	@$(BUILD_DIR)/bench/adiabat_bench $(BENCH_FLAGS)

# bin/adiabat, bin/adiabat-sweep and their pages under share/man/man1; the
# Python module into the interpreter's site directory under the prefix.
install: build
	@cmake --install $(BUILD_DIR) --prefix $(PREFIX)

clean:
	rm -rf build build-sanitize build-tsan build-fuzz
