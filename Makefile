# The two commands of the README: `make run` and `make test`. Both install what is missing,
# configure and build first.
BUILD_DIR := build
JOBS := $(shell nproc)

.PHONY: all bootstrap configure build test run bench clean

all: build

bootstrap:
	@bash scripts/bootstrap.sh

configure: bootstrap
	@test -f $(BUILD_DIR)/build.ninja || cmake -S . -B $(BUILD_DIR) -G Ninja

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) --timeout 300

run: build
	@bash scripts/run.sh

bench: build
	@$(BUILD_DIR)/bin/engine_frame_bench
	@$(BUILD_DIR)/bin/pack_download_bench
	@$(BUILD_DIR)/bin/render_bench
	@$(BUILD_DIR)/bin/tween_bench
	@$(BUILD_DIR)/bin/tracker_bench
	@$(BUILD_DIR)/bin/video_bench
	@$(BUILD_DIR)/bin/bundle_bench

clean:
	@rm -rf $(BUILD_DIR)
