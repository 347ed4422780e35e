# SPDX-License-Identifier: MIT
# The commands of the README: `make run`, `make test`, `make install` and
# `make deb`, and the web edition's `make web` and `make web-run`.
# Everything else is CMake under build/ (the web edition under build-web/).
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
WEB_BUILD ?= build-web
WEB_PORT ?= 8000
WIN_BUILD ?= build-win
# Everything: the programs, their tests, the tools (run under Wine to draw
# the menu's pictures and the icon) and the zip.
WIN_TARGETS ?= all
# Debian's emscripten finds its JavaScript parser among Debian's Node.js modules.
WEB_ENV = NODE_PATH=$${NODE_PATH:+$$NODE_PATH:}/usr/share/nodejs

.PHONY: all deps configure build run test install uninstall deb clean web web-run web-if-possible windows windows-test windows-installer windows-if-possible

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

test: build web-if-possible windows-if-possible
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The web edition in one folder of static files, $(WEB_BUILD)/site; the
# desktop build lends it the patch tool, the menu pictures and the icons.
web: configure
	@sh tools/deps.sh web
	@cmake --build $(BUILD) -j $(JOBS) --target kwpatch kw_menu vorblix_icons
	@$(WEB_ENV) emcmake cmake -S web -B $(WEB_BUILD) -DNATIVE_BUILD=$(abspath $(BUILD)) \
	  $(if $(findstring WERROR=ON,$(CMAKE_FLAGS)),-DWERROR=ON) >/dev/null
	@$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)
	@echo "web edition: $(WEB_BUILD)/site/index.html (make web-run serves it)"

web-run: web
	@echo "serving $(WEB_BUILD)/site on http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C stops)"
	@cd $(WEB_BUILD)/site && python3 -m http.server --bind 127.0.0.1 $(WEB_PORT)

# make test builds the web edition and the browser tests' driver where
# emscripten, chromium and npm are installed, and says so where not (the
# browser tests then skip with the reason).
web-if-possible:
	@if command -v emcc >/dev/null 2>&1 && command -v chromium >/dev/null 2>&1 && \
	    command -v npm >/dev/null 2>&1; then \
	  $(MAKE) --no-print-directory web && \
	  { [ -d tests/web/node_modules/playwright-core ] || \
	    npm ci --prefix tests/web --no-audit --no-fund --loglevel=error; }; \
	else \
	  echo "web edition: emcc, chromium or npm is missing; the browser tests will be skipped"; \
	fi

# The Windows edition, cross-built in $(WIN_BUILD) with MinGW-w64: the
# libraries it links are built once from Debian's sources into
# $(WIN_BUILD)/deps (tools/windows-deps.sh); the build's own tools and the
# tests run under Wine, in the prefix $(WIN_BUILD)/wine.
windows:
	@sh tools/deps.sh windows
	@sh tools/windows-deps.sh $(WIN_BUILD)/deps
	@cmake -S . -B $(WIN_BUILD) -DCMAKE_TOOLCHAIN_FILE=$(abspath cmake/mingw-w64.cmake) \
	  -DMINGW_DEPS_PREFIX=$(abspath $(WIN_BUILD))/deps/prefix $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(WIN_BUILD) -j $(JOBS) --target $(WIN_TARGETS)
	@echo "windows edition: $$(ls $(WIN_BUILD)/vorblix-*-win64.zip)"

# The Windows build's tests, under Wine.
windows-test: windows
	@ctest --test-dir $(WIN_BUILD) --output-on-failure -j $(JOBS)

# The installer, $(WIN_BUILD)/vorblix-VERSION-win64-setup.exe (makensis).
windows-installer: windows
	@cmake --build $(WIN_BUILD) -j $(JOBS) --target windows_installer
	@echo "installer: $$(ls $(WIN_BUILD)/vorblix-*-win64-setup.exe)"

# make test builds the Windows edition and its installer where the cross
# compiler and Wine are installed, so that the Wine tests (tests/windows)
# compare it with this build; where not, it says so and they are skipped.
windows-if-possible:
	@if command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 && command -v wine >/dev/null 2>&1 && \
	    command -v makensis >/dev/null 2>&1; then \
	  $(MAKE) --no-print-directory windows-installer && \
	  ctest --test-dir $(WIN_BUILD) --output-on-failure -j $(JOBS); \
	else \
	  echo "windows edition: the cross compiler, Wine or makensis is missing; the Wine tests will be skipped"; \
	fi

# PREFIX defaults to the one configured (/usr/local); DESTDIR is honoured.
# Each prefix keeps its own record of the files installed and the folders
# the installation made (tools/install_records.sh says where), so that
# make uninstall PREFIX=... removes that prefix's installation alone: its
# files and, where left empty, its folders.
install: build
	@sh tools/install.sh $(BUILD) "$(PREFIX)"

uninstall:
	@sh tools/uninstall.sh $(BUILD) "$(PREFIX)"

# The Debian package, built in $(BUILD)/deb for /usr and the games layout:
# $(BUILD)/deb/vorblix_VERSION-N_ARCH.deb (packaging/build-deb.sh).
deb:
	@sh tools/deps.sh deb
	@sh packaging/build-deb.sh $(BUILD)/deb $(JOBS)

# The Windows libraries ($(WIN_BUILD)/deps) are kept: they are built once.
clean:
	rm -rf $(BUILD) $(WEB_BUILD)
	@[ ! -d $(WIN_BUILD) ] || find $(WIN_BUILD) -mindepth 1 -maxdepth 1 ! -name deps -exec rm -rf {} +
