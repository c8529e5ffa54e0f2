# Two entry points do everything on a fresh Debian machine:
#   make run    install what is missing, build the intro and the capture tool, play the intro
#   make test   install what is missing, build everything (the Windows and browser builds too), run
#               every test
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

WINDOWS ?= build-windows
WEB ?= build-web

.PHONY: run test build configure setup assets bench fuzz soak clean sanitize windows web

setup:
	@bash scripts/setup.sh

# CMake configures a build folder once (again when CMAKE_FLAGS change; the stamp is written only
# by a configure that succeeded); after that each build configures again by itself when a
# CMakeLists.txt has changed.
configure: setup
	@if [ ! -f $(BUILD)/.make-cmake-flags ] || [ "$$(cat $(BUILD)/.make-cmake-flags)" != '$(CMAKE_FLAGS)' ]; then \
	  echo "cmake -S . -B $(BUILD) $(CMAKE_FLAGS)"; \
	  cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null && printf '%s\n' '$(CMAKE_FLAGS)' >$(BUILD)/.make-cmake-flags; \
	fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only what the intro and its preview need; make test builds the tests and benchmarks.
# With no display server, run captures a short preview offscreen instead (scripts/run.sh).
run: configure
	@bash scripts/build_intro.sh $(BUILD) $(JOBS)
	bash scripts/run.sh $(BUILD)

# The browser page's tests (tests/web) need headless Chromium (scripts/web-setup.sh) and the page
# itself: built here, they fail rather than skip when it is missing.
test: build windows web
	bash scripts/web-setup.sh
	INTRO_WEB_REQUIRED=1 bash scripts/test.sh $(BUILD) $(WINDOWS)

# build-windows/intro.exe and the portable layers' tests, cross-built with MinGW-w64 against
# libraries built from Debian's sources (scripts/windows-deps.sh, reused while unchanged).
windows: setup
	bash scripts/windows-deps.sh $(WINDOWS)
	cmake -S . -B $(WINDOWS) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64.cmake \
	  -DCMAKE_PREFIX_PATH=$(abspath $(WINDOWS))/deps -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(WINDOWS) -j $(JOBS)

# out/web/: the page (index.html), intro.js and intro.wasm, built with Debian's emscripten against
# libraries built from Debian's sources (scripts/web-deps.sh, reused while unchanged). Serve the
# folder over HTTP and open the page.
# emscripten's tools run under Debian's own python3, not a python3 that comes first on the PATH
# (a version manager's shim costs a few processes on each of the many compiler calls).
web: export EMSDK_PYTHON ?= /usr/bin/python3
web:
	bash scripts/web-deps.sh $(WEB)
	NODE_PATH=/usr/share/nodejs$${NODE_PATH:+:$$NODE_PATH} emcmake cmake -S . -B $(WEB) \
	  -DCMAKE_PREFIX_PATH=$(abspath $(WEB))/deps -DCMAKE_FIND_ROOT_PATH=$(abspath $(WEB))/deps \
	  -DCMAKE_BUILD_TYPE=Release >/dev/null
	NODE_PATH=/usr/share/nodejs$${NODE_PATH:+:$$NODE_PATH} cmake --build $(WEB) -j $(JOBS) --target intro

assets: configure
	cmake --build $(BUILD) -j $(JOBS) --target assetgen
	./$(BUILD)/tools/assetgen/assetgen assets

bench: build
	bash scripts/bench.sh $(BUILD)

# The loader chains under libFuzzer with the codecs built instrumented (build-fuzz/), and the CPU
# driver compared with OpenGL on random drawing (draw_diff, built in $(BUILD)).
fuzz: configure
	bash scripts/fuzz.sh $(BUILD)

soak: build
	bash scripts/soak.sh $(BUILD)

clean:
	rm -rf $(BUILD) build-asan $(WINDOWS) $(WEB) out
