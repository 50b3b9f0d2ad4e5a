#!/usr/bin/env bash
# The main job: starts the content service on a free loopback port with the demo catalogue,
# runs the app against it, and stops the service when the app ends. Arguments go to the app.
set -euo pipefail
cd "$(dirname "$0")/.."

data_dir=${NURA_DATA_DIR:-build/run-data}
port_file=$(mktemp)
trap 'rm -f "$port_file"; [[ -n "${service:-}" ]] && kill "$service" 2>/dev/null; wait 2>/dev/null || true' EXIT

build/bin/nura-service --root demo/service-root --port 0 --port-file "$port_file" &
service=$!
for _ in $(seq 100); do
  [[ -s "$port_file" ]] && break
  kill -0 "$service" 2>/dev/null || { echo "run: the content service did not start" >&2; exit 1; }
  sleep 0.05
done
port=$(cat "$port_file")

mkdir -p "$data_dir"
args=(--data-dir "$data_dir" --service "http://127.0.0.1:$port" --trace build/run-trace.jsonl)
# With a display the app opens its window for a person to use; without one, a run with no
# arguments of its own plays the start road headless.
if [[ -z "${DISPLAY:-}" && $# -eq 0 ]]; then
  args+=(--headless --script demo/start-road.script)
fi
build/bin/nura "${args[@]}" "$@"
echo "trace of the run: build/run-trace.jsonl"
