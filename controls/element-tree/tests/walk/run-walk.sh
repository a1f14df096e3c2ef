#!/bin/bash
# Runs the tree's random walk on new seeds, four per start of the program, for as long as asked,
# and stops at the first failing seed, naming it and its step ("seed 123 step 456 (move)"): run
# it again with ELTREE_WALK_SEEDS=123 ELTREE_WALK_STEPS=457.
# Usage: run-walk.sh [build-dir (build/x64)] [seconds (600)] [first seed (the clock)] [steps (20000)]
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../../.." && pwd)"
PROGRAM="${1:-$ROOT/build/x64}/controls/element-tree/element_tree_walk_tests.exe"
[ -x "$PROGRAM" ] || { echo "run-walk: build $PROGRAM first" >&2; exit 2; }
end=$((SECONDS + ${2:-600})) SEED="${3:-$(date +%s)}"
export ELTREE_WALK_STEPS="${4:-20000}" WINE_RUN_TIMEOUT=900
while [ $SECONDS -lt $end ]; do
  export ELTREE_WALK_SEEDS="$SEED,$((SEED + 1)),$((SEED + 2)),$((SEED + 3))"
  export ELTREE_WALK_SECONDS=$((end - SECONDS < 120 ? end - SECONDS : 120))
  echo "== seeds $ELTREE_WALK_SEEDS, at most $ELTREE_WALK_SECONDS s"
  output="$("$ROOT/scripts/wine-run.sh" "$PROGRAM" --gtest_color=no 2>&1)" || {
    grep -E "^(crash|seed|.*Failure|.*seed [0-9]+ step)|Value of|Which is|Expected" <<<"$output" | head -20
    echo "run-walk: FAILED among seeds $ELTREE_WALK_SEEDS" >&2
    exit 1
  }
  grep -E "^seed [0-9]+: " <<<"$output"
  SEED=$((SEED + 4))
done
echo "run-walk: no failure"
