# The two commands of the README: `make run` and `make test`. Everything
# else is CMake under build/.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps build run test clean

all: build

deps:
	@sh tools/deps.sh build

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -x menu/menu.sh ] && [ -x $(BUILD)/kw1 ]; then sh menu/menu.sh $(BUILD); else ./$(BUILD)/vorblix; fi

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
