# Thin wrapper over CMake: `make run` builds and starts the calculator,
# `make test` builds everything and runs every test.
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: run test build clean

$(BUILD)/CMakeCache.txt:
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j 2 >$(BUILD)/build.log 2>&1 || { cat $(BUILD)/build.log; exit 1; }

run: $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j 2 --target adiabat >$(BUILD)/build.log 2>&1 || { cat $(BUILD)/build.log; exit 1; }
	@$(BUILD)/adiabat

test: build
	@cd $(BUILD) && ctest --output-on-failure -j 2

clean:
	rm -rf $(BUILD)
