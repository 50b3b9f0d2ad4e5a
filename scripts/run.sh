#!/usr/bin/env bash
# The main job: runs the app. Until the app's own screens exist it plays the engine demo
# headless: a background scene load, the back key, the quit dialog, and writes the trace.
set -euo pipefail
cd "$(dirname "$0")/.."

data_dir=${NURA_DATA_DIR:-build/run-data}
trace=build/run-trace.jsonl
mkdir -p "$data_dir"
build/bin/nura --headless --data-dir "$data_dir" --script demo/engine-demo.script --trace "$trace" "$@"
echo "trace of the run: $trace"
