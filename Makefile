# The two commands of the README: `make run` and `make test`. Both install what is missing,
# configure and build first.
BUILD_DIR := build
SANITIZED_DIR := build-asan
FUZZ_DIR := build-fuzz
FUZZ_SECONDS ?= 60
JOBS := $(shell nproc)
# The tests wait on servers, child processes and paced clocks more than they compute: twice
# as many at once as there are cores keep the cores busy.
TEST_JOBS := $(shell echo $$(( $(JOBS) * 2 )))

.PHONY: all bootstrap configure build test test-sanitized fuzz format run bench install package clean

all: build

bootstrap:
	@bash scripts/bootstrap.sh

configure: bootstrap
	@test -f $(BUILD_DIR)/build.ninja || cmake -S . -B $(BUILD_DIR) -G Ninja

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(TEST_JOBS) --timeout 300

# The suite built with AddressSanitizer and UndefinedBehaviorSanitizer: a leak or an error
# fails it. It uses the demo data the plain build made and builds only what its tests run
# (no generators, benchmarks or install). What it leaves out is said in the script.
test-sanitized: build
	@cmake -S . -B $(SANITIZED_DIR) -G Ninja -DNURA_SANITIZE=ON -DNURA_GENERATED_FROM=$(abspath $(BUILD_DIR)) > /dev/null
	@cmake --build $(SANITIZED_DIR) -j $(JOBS)
	@bash scripts/test-sanitized.sh $(SANITIZED_DIR) $(TEST_JOBS)

# Every fuzz target for FUZZ_SECONDS each, built with clang, libFuzzer and both sanitizers;
# a finding is kept under fuzz/crashes/TARGET/ and fails the command.
fuzz: bootstrap
	@test -f $(FUZZ_DIR)/build.ninja || CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DNURA_FUZZ=ON
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets
	@bash scripts/fuzz.sh $(FUZZ_DIR)/bin $(FUZZ_SECONDS)

# The sources formatted by the project's .clang-format (the suite checks that they are).
format: bootstrap
	@bash scripts/format.sh

# The app, the content service and the pack builder with their resources and the demo
# catalogue, the menu entry and icons, under PREFIX (default /usr/local).
PREFIX ?= /usr/local
install: build
	@cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# The Debian package: build/nura_VERSION_amd64.deb.
package: build
	@cd $(BUILD_DIR) && cpack -G DEB

run: build
	@bash scripts/run.sh

bench: build
	@$(BUILD_DIR)/bin/engine_frame_bench
	@$(BUILD_DIR)/bin/pack_download_bench
	@$(BUILD_DIR)/bin/load_bench
	@$(BUILD_DIR)/bin/render_bench
	@$(BUILD_DIR)/bin/tween_bench
	@$(BUILD_DIR)/bin/tracker_bench
	@$(BUILD_DIR)/bin/video_bench
	@$(BUILD_DIR)/bin/bundle_bench
	@$(BUILD_DIR)/bin/start_bench

clean:
	@rm -rf $(BUILD_DIR) $(SANITIZED_DIR) $(FUZZ_DIR)
