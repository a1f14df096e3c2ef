#!/bin/bash
# Runs the tree's random walk with new seeds for as long as asked, a few
# seeds per start of the program, and stops at the first failing seed.
# Usage: controls/element-tree/tests/walk/run-walk.sh [build-dir] [seconds] [first seed] [steps]
#   (defaults build/x64, 600, a seed from the clock, 20000)
# A failure names its seed and step ("seed 123 step 456 (move)"); run that
# seed again with ELTREE_WALK_SEEDS=123 ELTREE_WALK_STEPS=457.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../../.." && pwd)"
BUILD="${1:-$ROOT/build/x64}"
SECONDS_WANTED="${2:-600}"
SEED="${3:-$(date +%s)}"
export ELTREE_WALK_STEPS="${4:-20000}"
PROGRAM="$BUILD/controls/element-tree/element_tree_walk_tests.exe"
[ -x "$PROGRAM" ] || { echo "run-walk: build $PROGRAM first" >&2; exit 2; }
export WINE_RUN_TIMEOUT=900
end=$((SECONDS + SECONDS_WANTED))
while [ $SECONDS -lt $end ]; do
  left=$((end - SECONDS))
  export ELTREE_WALK_SEEDS="$SEED,$((SEED + 1)),$((SEED + 2)),$((SEED + 3))"
  export ELTREE_WALK_SECONDS=$((left < 120 ? left : 120))
  echo "== seeds $ELTREE_WALK_SEEDS, at most $ELTREE_WALK_SECONDS s"
  if ! output="$("$ROOT/scripts/wine-run.sh" "$PROGRAM" --gtest_color=no 2>&1)"; then
    echo "$output" | grep -E "^(crash|seed|.*Failure|.*seed [0-9]+ step)|Value of|Which is|Expected" | head -20
    echo "run-walk: FAILED among seeds $ELTREE_WALK_SEEDS" >&2
    exit 1
  fi
  echo "$output" | grep -E "^seed [0-9]+: "
  SEED=$((SEED + 4))
done
echo "run-walk: no failure"
