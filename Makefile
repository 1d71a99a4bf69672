# VEX — the README's commands. Every target installs what it needs first (scripts/setup).

BUILD        ?= build
WASM_BUILD   ?= build/wasm
ASAN_BUILD   ?= build/asan
FUZZ_BUILD   ?= build/fuzz
FUZZ_SECONDS ?= 60
JOBS         ?= $(shell nproc)
CMAKE_FLAGS  ?=

.PHONY: all setup build build-unlocked web serve desktop run test test-core test-asan test-web test-e2e-page test-host bench fuzz \
        format clean web-core web-core-unlocked test-wasm test-e2e package test-package

all: build

setup:
	@scripts/setup

# Page tests start `make serve` side by side: their builds take turns, as two configure runs
# writing one cache at once leave it half written.
build: setup
	@mkdir -p $(BUILD)
	@flock $(BUILD)/.building $(MAKE) --no-print-directory build-unlocked

build-unlocked:
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEX_WERROR=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@scripts/build-web $(BUILD)/web

# The workbench's web assets alone (page files and font) in $(BUILD)/web.
web:
	@scripts/build-web $(BUILD)/web

# The workbench from a local web server (PORT=8000 by default): open the printed address.
PORT ?= 8000
serve: build
	@python3 scripts/serve.py --port $(PORT) $(BUILD)/web

# The core for the page, compiled by em++ into build/web/core (and the command line under Node
# for the tests). Debian's emscripten runs its JavaScript optimiser with the Debian Node modules.
build: web-core

# Its builds take turns too: two at once write the same objects and the same core over each other.
web-core: setup
	@mkdir -p $(WASM_BUILD)
	@flock $(WASM_BUILD)/.building $(MAKE) --no-print-directory web-core-unlocked

web-core-unlocked:
	@test -f $(WASM_BUILD)/build.ninja || NODE_PATH=/usr/share/nodejs emcmake cmake -S wasm -B $(WASM_BUILD) -G Ninja \
	  -DCMAKE_BUILD_TYPE=Release >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build $(WASM_BUILD) -j $(JOBS)

# The desktop workbench: the host with the assembled page compiled into it.
desktop: build
	@cmake --build $(BUILD) -j $(JOBS) --target vex-desktop

run: desktop
	@if [ -z "$${DISPLAY:-}$${WAYLAND_DISPLAY:-}" ]; then \
	  echo "VEX: no display here. Use 'make serve' and open the address it prints in a browser."; exit 1; fi
	@$(BUILD)/vex-desktop

test: test-core test-asan test-web test-wasm test-e2e test-host test-package

# The workbench page in headless Chromium: each test file starts `make serve` itself.
test-e2e-page: build node_modules/.package-lock.json
	@node --test tests/e2e/page/

test-core: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The golden, stepping and limit programs through the WebAssembly command line under Node.
test-wasm: web-core
	@cd $(WASM_BUILD) && ctest --output-on-failure -j $(JOBS)

# Headless Chromium: the run protocol on a bare harness page (worker, engine and core), then the
# workbench page as a pupil uses it (tests/e2e/page, also alone as test-e2e-page).
test-e2e: build node_modules/.package-lock.json
	@node --test tests/e2e/

# The core's tests and the golden programs once more under AddressSanitizer and UBSan.
test-asan: setup
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEX_WERROR=ON -DVEX_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS)

# The desktop host under a virtual display: window, bundle, bridge, save dialog, runs, closing.
test-host: desktop
	@cmake --build $(BUILD) -j $(JOBS) --target vex_host_driver
	@tests/host/run-driver $(BUILD)

# The Debian package build/deb/vex_<version>_<arch>.deb, with the packaging tools installed
# only for it (scripts/setup package).
package: desktop
	@scripts/setup package
	@cmake --build $(BUILD) -j $(JOBS) --target vex_package_files
	@rm -rf $(BUILD)/deb
	@cd $(BUILD) && cpack -G DEB >/dev/null && ls deb/*.deb

# The package's contents and validators, then its desktop entry and file types in a fresh XDG
# data folder, opening files in the workbench under Xvfb.
test-package: package
	@cmake --build $(BUILD) -j $(JOBS) --target vex_host_driver
	@tests/package/check $(BUILD)

# The page modules under Node, and the editor aids in headless Chromium.
test-web: setup node_modules/.package-lock.json
	@node --test tests/web/

node_modules/.package-lock.json: package.json package-lock.json
	@npm ci --no-audit --no-fund

bench: build node_modules/.package-lock.json
	@scripts/setup bench
	@python3 bench/run.py $(BUILD)/vex; native=$$?; $(BUILD)/vex_trace_cost bench/programs || native=1; \
	  python3 bench/wasm.py $(BUILD)/vex && node bench/web_page.mjs \
	  && node bench/web_aids.mjs && node bench/web_aids_browser.mjs && exit $$native

# Bounded fuzzing of the front end and of whole runs (FUZZ_SECONDS each); crashes are written
# to fuzz/ and belong in tests/fuzz-regressions once understood.
fuzz: setup
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVEX_FUZZ=ON -DVEX_SANITIZE=ON -DVEX_TESTS=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target front_end_fuzzer run_fuzzer
	@for f in front_end_fuzzer run_fuzzer; do \
	  mkdir -p fuzz/corpus/$$f && \
	  $(FUZZ_BUILD)/$$f -max_total_time=$(FUZZ_SECONDS) -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
	    -artifact_prefix=fuzz/ fuzz/corpus/$$f tests/fuzz-regressions || exit 1; \
	done

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.hpp')

clean:
	@rm -rf $(BUILD)
