# The commands of the README: `make run`, `make test`, `make install` and
# `make deb`.
# Everything else is CMake under build/.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps build run test install deb clean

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

# PREFIX defaults to the one configured (/usr/local); DESTDIR is honoured.
# The files installed are listed in $(BUILD)/install_manifest.txt.
install: build
	@cmake --install $(BUILD) $(if $(PREFIX),--prefix "$(PREFIX)")

# The Debian package, built in $(BUILD)/deb for /usr and the games layout:
# $(BUILD)/deb/vorblix_VERSION-N_ARCH.deb (packaging/build-deb.sh).
deb:
	@sh tools/deps.sh deb
	@sh packaging/build-deb.sh $(BUILD)/deb $(JOBS)

clean:
	rm -rf $(BUILD)
