#!/usr/bin/env bash
# The main job: starts the content service on a free loopback port with the demo catalogue,
# runs the app against it, and stops the service when the app ends. Arguments go to the app.
set -euo pipefail
cd "$(dirname "$0")/.."

data_dir=${NURA_DATA_DIR:-build/run-data}
port_file=$(mktemp)
trap 'rm -f "$port_file"; [[ -n "${service:-}" ]] && kill "$service" 2>/dev/null; wait 2>/dev/null || true' EXIT

# The demo catalogue, made by the build (scripts/make-demo-catalogue.sh).
root=build/demo-root
[[ -f "$root/service/2131/list_cdn.json" ]] || { echo "run: no demo catalogue in $root; build first" >&2; exit 1; }

build/bin/nura-service --root "$root" --port 0 --port-file "$port_file" &
service=$!
for _ in $(seq 100); do
  [[ -s "$port_file" ]] && break
  kill -0 "$service" 2>/dev/null || { echo "run: the content service did not start" >&2; exit 1; }
  sleep 0.05
done
port=$(cat "$port_file")

# With a display the app opens its window for a person to use; without one, a run with no
# arguments of its own plays the shelf road headless, as a first start: in a data folder of
# its own, emptied before each run.
road=()
if [[ -z "${DISPLAY:-}" && $# -eq 0 ]]; then
  data_dir=build/road-data
  rm -rf "$data_dir"
  road=(--headless --script demo/shelf-road.script)
fi
mkdir -p "$data_dir"
args=(--data-dir "$data_dir" --service "http://127.0.0.1:$port" --trace build/run-trace.jsonl "${road[@]}")
build/bin/nura "${args[@]}" "$@"
echo "trace of the run: build/run-trace.jsonl"
