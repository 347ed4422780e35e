# The commands of the README: `make run`, `make test`, `make install` and
# `make deb`.
# Everything else is CMake under build/.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test install uninstall deb clean

all: build

deps:
	@sh tools/deps.sh build

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only what it runs: the programs, KW's copies and the menu's pictures.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target programs
	@if [ -x menu/menu.sh ] && [ -x $(BUILD)/kw1 ]; then sh menu/menu.sh $(BUILD); else ./$(BUILD)/vorblix; fi

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# PREFIX defaults to the one configured (/usr/local); DESTDIR is honoured.
# The files installed are listed in $(BUILD)/install_manifest.txt, the
# folders the installation made in $(BUILD)/install_folders.txt; uninstall
# removes those files and, where left empty, those folders.
install: build
	@sh tools/install.sh $(BUILD) "$(PREFIX)"

uninstall:
	@sh tools/uninstall.sh $(BUILD)

# The Debian package, built in $(BUILD)/deb for /usr and the games layout:
# $(BUILD)/deb/vorblix_VERSION-N_ARCH.deb (packaging/build-deb.sh).
deb:
	@sh tools/deps.sh deb
	@sh packaging/build-deb.sh $(BUILD)/deb $(JOBS)

clean:
	rm -rf $(BUILD)
