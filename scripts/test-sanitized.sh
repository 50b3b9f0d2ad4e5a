#!/usr/bin/env bash
# Runs the sanitised build's suite (BUILD, JOBS). The leak checker's own tracer has been seen
# to crash at a process's exit, once in many runs ("Tracer caught signal"), which says
# nothing of the code under test: the tests that failed only so are run once more. Any other
# failure fails at once. Left out: the two every-page checks, which repeat thirty times over
# what the shorter roads run, and the fifty kills, whose processes never reach the leak
# check and whose start-ups the other roads run under the sanitizers.
set -uo pipefail
build=${1:?usage: test-sanitized.sh BUILD JOBS}
jobs=${2:-4}
log="$build/sanitized-tests.log"
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")/.." && pwd)/tests/lsan.supp"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600 -E 'EveryCatalogued|SurvivesFiftyKills' --output-log "$log" && exit 0
failed=$(cut -d: -f2 "$build/Testing/Temporary/LastTestsFailed.log")
tracer=$(grep -c "Tracer caught signal" "$log" || true)
count=$(echo "$failed" | grep -c . || true)
if ((tracer == 0 || tracer < count)); then
  echo "test-sanitized: $count failed, not only by the leak checker's own crash"
  exit 1
fi
echo "test-sanitized: $count failed by the leak checker's own crash; running them once more"
names=$(echo "$failed" | paste -sd '|')
ctest --test-dir "$build" --output-on-failure --timeout 600 -R "^($names)\$"
