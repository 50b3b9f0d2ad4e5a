#!/usr/bin/env bash
# Runs every fuzz target (BIN/fuzz_NAME) for SECONDS each, one after another, from its seed
# corpus (fuzz/corpus/NAME, which it does not change: new inputs go to a working copy in
# the build folder). Prints per target its executions per second and whether it found
# anything; a finding (a crash, a leak, undefined behaviour, a time-out or running out of
# memory) is written under fuzz/crashes/NAME/ and makes the script fail.
set -uo pipefail
bin=${1:?usage: fuzz.sh BIN SECONDS}
seconds=${2:-60}
cd "$(dirname "$0")/.."
root=$(pwd)
work=$(cd "$bin/.." && pwd)/fuzz-work
found=0
printf '%-18s %12s %12s  %s\n' target "execs/s" runs result
for program in "$bin"/fuzz_*; do
  name=${program##*/fuzz_}
  mkdir -p "$work/$name" "$root/fuzz/crashes/$name"
  log="$work/$name.log"
  # Each input gets 10 s and 2 GB; the sanitizers stop at their first report; the leaks that
  # are the libraries' own are those of the tests' suppression file.
  ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions="$root/tests/lsan.supp" UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$root/fuzz/crashes/$name/" "$work/$name" "$root/fuzz/corpus/$name" >"$log" 2>&1
  status=$?
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if ((status == 0)); then
    result="nothing found"
  else
    found=1
    artifact=$(sed -n 's/.*Test unit written to //p' "$log" | tail -1)
    result="FOUND (exit $status): ${artifact:-see $log}"
  fi
  printf '%-18s %12s %12s  %s\n' "$name" "${speed:-?}" "${runs:-?}" "$result"
done
if ((found)); then
  echo "fuzz: findings above; each log is in $work"
  exit 1
fi
