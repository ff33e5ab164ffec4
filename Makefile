# Front door of the project. `make test` and `make run` do all the set-up on a fresh machine.
BUILD      ?= build
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
RUN_ARGS   ?=

.PHONY: all deps configure build test run bench clean

all: build

deps:
	@bash tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

# The soak (label soak: fifty hall rounds of the autopilot) runs in CI's sanitizer build.
test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS) -LE soak

run: configure
	@cmake --build $(BUILD) -j$(JOBS)
	@bash tools/run-client.sh $(BUILD) $(RUN_ARGS)

bench: configure
	@cmake --build $(BUILD) -j$(JOBS) --target plaza_benches
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b --benchmark_min_time=0.2 || exit 1; done

clean:
	@rm -rf $(BUILD) build-asan build-tsan build-fuzz
