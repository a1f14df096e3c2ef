#!/bin/bash
# Runs one Windows program under Wine (the build's cross-compiling emulator).
# Inside a test or main-job run the environment is already set; run alone,
# it sets up and tears down its own.
set -u
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$HERE/wine-env.sh"

if [ -n "${WINEPREFIX:-}" ] && [ -n "${DISPLAY:-}" ]; then
  # A program that uses the desktop goes to the run's desktop prefix, when
  # the run has one (wine_env_desktop).
  if [ "${WINE_RUN_DESKTOP:-}" = 1 ] && [ -n "${WINE_DESKTOP_PREFIX:-}" ]; then
    export WINEPREFIX="$WINE_DESKTOP_PREFIX"
  fi
  wine_run_program "$WINE" "$@"
  exit
fi
wine_env_start
trap wine_env_stop EXIT
wine_run_program "$WINE" "$@"
