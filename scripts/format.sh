#!/usr/bin/env bash
# Formats the project's C++ by its .clang-format; with --check, changes nothing and fails,
# naming the files, when any does not follow it.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t sources < <(find app bench engine fuzz tests tools vision -name '*.cpp' -o -name '*.h' | sort)
if [[ "${1:-}" == "--check" ]]; then
  clang-format --dry-run -Werror "${sources[@]}"
else
  clang-format -i "${sources[@]}"
fi
