# SPDX-License-Identifier: MIT
# The commands of the README: `make run`, `make test`, `make install` and
# `make deb`, and the web edition's `make web` and `make web-run`.
# Everything else is CMake under build/ (the web edition under build-web/).
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
WEB_BUILD ?= build-web
WEB_PORT ?= 8000
# Debian's emscripten finds its JavaScript parser among Debian's Node.js modules.
WEB_ENV = NODE_PATH=$${NODE_PATH:+$$NODE_PATH:}/usr/share/nodejs

.PHONY: all deps configure build run test install uninstall deb clean web web-run web-if-possible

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

test: build web-if-possible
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
	rm -rf $(BUILD) $(WEB_BUILD)
