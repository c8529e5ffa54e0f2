# Two entry points do everything on a fresh Debian machine:
#   make run    install what is missing, build, play the intro
#   make test   install what is missing, build, run every test
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run test build setup assets bench fuzz soak clean sanitize

setup:
	@bash scripts/setup.sh

build: setup
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# With no display server, run captures a short preview offscreen instead (scripts/run.sh).
run: build
	bash scripts/run.sh $(BUILD)

test: build
	bash scripts/test.sh $(BUILD)

assets: setup
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target assetgen
	./$(BUILD)/tools/assetgen/assetgen assets

bench: build
	bash scripts/bench.sh $(BUILD)

fuzz: setup
	bash scripts/fuzz.sh

soak: build
	bash scripts/soak.sh $(BUILD)

clean:
	rm -rf $(BUILD) build-asan
