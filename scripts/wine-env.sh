# Sourced by every script that runs a Windows program. Defines:
#   wine_env_start [prefix]  - environment, Xvfb when no DISPLAY, prefix, wineserver
#   wine_env_desktop         - a second prefix with a server of its own for the
#                              programs that use the desktop (see there)
#   wine_env_display         - only the Xvfb part of wine_env_start
#   wine_env_stop            - stops what wine_env_start and wine_env_desktop
#                              started, for those prefixes only
# The prefix defaults to the one of the build directory in WINE_BUILD_DIR,
# else build/x64/wineprefix of this checkout.

WINE_ENV_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

export LC_ALL=ru_RU.UTF-8
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
# This machine cannot execute 32-bit x86 code, so everything runs as 64-bit
# programs under the 64-bit loader; the emulated machine of the i686 tests
# sets both to their 32-bit counterparts.
export WINEARCH="${WINEARCH:-win64}"
export WINE="${WINE:-/usr/lib/wine/wine64}"

_wine_env_xvfb_pids=()
_wine_env_started_servers=()

# A test that holds the desktop (WINE_RUN_DESKTOP=1, with CTest's lock on it)
# shows its windows on the run's desktop display (wine_env_desktop).
if [ "${WINE_RUN_DESKTOP:-}" = 1 ] && [ -n "${WINE_DESKTOP_DISPLAY:-}" ]; then
  export DISPLAY="$WINE_DESKTOP_DISPLAY"
fi

_wine_env_free_display() {
  local n
  for n in $(seq 90 199); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
      echo "$n"; return 0
    fi
  done
  return 1
}

# Wine links the user's shell folders (Desktop, Documents...) to the host's
# home folder; a desktop shortcut would land there. Each becomes a real
# folder inside the prefix.
wine_prefix_isolate() {
  local prefix="$1" link
  for link in "$prefix"/drive_c/users/*/{Desktop,Documents,Downloads,Music,Pictures,Videos,Templates}; do
    if [ -L "$link" ]; then
      rm -f "$link"
      mkdir -p "$link"
    fi
  done
}

# Settings of our own in every prefix, applied while a server of the prefix
# runs (a call would otherwise start a second server beside the persistent
# one) and only when they change:
# - A crashing program ends at once with its backtrace on stderr: Wine's crash
#   dialog would wait for a click nobody gives until the test times out.
# - On our own Xvfb, which has no window manager, windows are not managed:
#   Wine would wait two seconds for a manager's answer each time a shown
#   window is hidden or destroyed. On a real display the manager answers.
wine_prefix_settings() {
  local prefix="$1" want=display
  [ "${WINE_ENV_HEADLESS:-}" = 1 ] && want=headless
  [ "$(cat "$prefix/.env-settings" 2>/dev/null)" = "$want" ] && return 0
  local x11='HKCU\Software\Wine\X11 Driver'
  WINEPREFIX="$prefix" "$WINE" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog \
    /t REG_DWORD /d 0 /f >/dev/null 2>&1 || return 0
  if [ "$want" = headless ]; then
    WINEPREFIX="$prefix" "$WINE" reg add "$x11" /v Managed /d N /f >/dev/null 2>&1 || return 0
  else
    WINEPREFIX="$prefix" "$WINE" reg delete "$x11" /v Managed /f >/dev/null 2>&1 || true
  fi
  echo "$want" >"$prefix/.env-settings"
}

# Creates the prefix when it is missing: a copy of WINE_PREFIX_TEMPLATE when
# that names a ready prefix, else by wineboot, with the Mono and Gecko
# installers disabled for this one step, since the machine has no internet.
# A prefix is whole once its creation ran to the end, which the stamp file
# records: one cut short (a full disk, an interrupted run) has a registry but
# not everything else, and is made again instead of failing every later run.
wine_prefix_ready() { [ -f "$1/.prefix-ready" ]; }

wine_prefix_init() {
  local prefix="$1"
  if ! wine_prefix_ready "$prefix"; then
    mkdir -p "$(dirname "$prefix")"
    WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
    rm -rf "$prefix"
    # A template is checked whole by the step that makes it.
    if [ -f "${WINE_PREFIX_TEMPLATE:-}/system.reg" ]; then
      cp -a "$WINE_PREFIX_TEMPLATE" "$prefix"
    else
      WINEPREFIX="$prefix" WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" \
        "$WINE" wineboot -i >/dev/null 2>&1 || true
    fi
    wine_prefix_settings "$prefix"
    WINEPREFIX="$prefix" wineserver -w
    [ -f "$prefix/system.reg" ] && touch "$prefix/.prefix-ready"
  fi
  wine_prefix_isolate "$prefix"
}

# Starts an Xvfb of this run on a free display, waits (with room for a slow
# machine) until it accepts clients, and sets the variable named by $1 to the
# display's name.
_wine_env_xvfb() {
  local d i
  # Several test runs may start at once (other checkouts, other users of the
  # machine): choosing a display and starting its server is one locked step.
  exec 9>/tmp/.wine-env-xvfb.lock
  flock 9
  d="$(_wine_env_free_display)"
  Xvfb ":$d" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 9>&- &
  _wine_env_xvfb_pids+=($!)
  for i in $(seq 1 1200); do
    [ -e "/tmp/.X11-unix/X$d" ] && break
    sleep 0.05
  done
  flock -u 9
  exec 9>&-
  printf -v "$1" ':%s' "$d"
}

# Starts Xvfb when no DISPLAY is set.
wine_env_display() {
  [ -n "${DISPLAY:-}" ] && return 0
  local display
  _wine_env_xvfb display
  export DISPLAY="$display" WINE_ENV_HEADLESS=1
}

# Starts the prefix's persistent server, for the rest of the run, so that
# each program starts quickly; wine_env_stop stops it. A server that runs
# already (another run's on the same prefix: "wineserver -p" answers 2) is
# used and left running, so that a program run alone beside a test run
# never ends that run's programs halfway.
_wine_env_serve() {
  local prefix="$1" status=0
  WINEPREFIX="$prefix" wineserver -p || status=$?
  [ $status -eq 0 ] && _wine_env_started_servers+=("$prefix")
  wine_prefix_settings "$prefix"
  # Start the prefix's system processes (services, explorer) now, detached
  # from every pipe: started by a test program instead, they would inherit
  # its output pipe and keep the test runner waiting until the server ends.
  WINEPREFIX="$prefix" "$WINE" cmd /c exit </dev/null >/dev/null 2>&1 || true
}

wine_env_start() {
  local _prefix="${1:-${WINEPREFIX:-${WINE_BUILD_DIR:-$WINE_ENV_ROOT/build/x64}/wineprefix}}"
  mkdir -p "$(dirname "$_prefix")"
  _prefix="$(cd "$(dirname "$_prefix")" && pwd)/$(basename "$_prefix")"
  export WINEPREFIX="$_prefix"
  wine_env_display
  wine_prefix_init "$WINEPREFIX"
  _wine_env_serve "$WINEPREFIX"
}

# After wine_env_start: the prefix <WINEPREFIX>-desktop, a copy of the run's
# prefix with a server of its own, for the programs that move the mouse,
# click or take the focus (wine-run.sh moves a program there when
# WINE_RUN_DESKTOP=1). One server is one desktop: the other programs of a
# parallel run, their windows appearing and going, make it send mouse moves
# at the real cursor to whatever window is under it or holds the capture,
# and those programs' tests see moves they never made. On a display of the
# run's own (Xvfb) the desktop prefix has an Xvfb of its own too: one X
# display has one input focus, and a window of the other prefix taking it
# makes Wine cancel the mode of the desktop program's active window
# (WM_CANCELMODE), which ends a drag or a capture halfway.
wine_env_desktop() {
  local prefix="$WINEPREFIX-desktop" display="${DISPLAY:-}"
  [ "${WINE_ENV_HEADLESS:-}" = 1 ] && _wine_env_xvfb display
  if ! wine_prefix_ready "$prefix"; then
    WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
    rm -rf "$prefix"
    cp -a "$WINEPREFIX" "$prefix"
    # Settings are applied again in the copy's own registry.
    rm -f "$prefix/.env-settings"
  fi
  wine_prefix_isolate "$prefix"
  DISPLAY="$display" _wine_env_serve "$prefix"
  export WINE_DESKTOP_PREFIX="$prefix" WINE_DESKTOP_DISPLAY="$display"
}

# Runs a Windows program (the arguments, "$WINE" first) with its output in a
# file shown as it grows, and returns its status. With WINE_RUN_TIMEOUT set
# (seconds) a program still running after that long is taken as stalled:
# the run says which test case it was in and where each of its threads and
# of the programs it started stands, then ends it (status 124), so a stall
# fails well before the test runner's own limit and is diagnosed from the
# run's log alone. The file matters besides: the first program of a prefix
# that needs the desktop starts Wine's desktop process, which inherits the
# program's output and holds it open until the last window of the prefix is
# gone; whoever reads that output (CTest) would wait for every other program.
wine_run_program() {
  local log pid status watch=""
  log="$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX")"
  "$@" <&0 >"$log" 2>&1 &
  pid=$!
  if [ -n "${WINE_RUN_TIMEOUT:-}" ]; then
    _wine_watch "$pid" "$WINE_RUN_TIMEOUT" "$log" "$2" &
    watch=$!
  fi
  tail -n +1 -s 0.2 -f --pid="$pid" "$log"
  wait "$pid" 2>/dev/null
  status=$?
  if [ -n "$watch" ]; then
    if [ -e "$log.stalled" ]; then
      wait "$watch"
      status=124
    else
      kill "$watch" 2>/dev/null
      wait "$watch" 2>/dev/null
    fi
  fi
  # A program of GoogleTest's that ends well prints its summary last. One
  # whose Wine server went away ends with status 0 and no more output: that
  # is a failure, never a pass.
  if [ $status -eq 0 ] && _wine_is_gtest_run "${@:2}" && ! grep -q '^\[  PASSED  \]' "$log"; then
    echo "== ${2##*/} ended without GoogleTest's summary (did the prefix's Wine server end?)"
    status=1
  fi
  rm -f "$log" "$log.stalled"
  return $status
}

# True when the arguments run GoogleTest's tests (not only list them).
_wine_is_gtest_run() {
  local arg gtest=1
  for arg in "$@"; do
    case "$arg" in
      --gtest_list_tests) return 1 ;;
      --gtest_*) gtest=0 ;;
    esac
  done
  return $gtest
}

# Waits for the program PID for LIMIT seconds, then reports the stall and
# ends it.
_wine_watch() {
  local pid="$1" limit="$2" log="$3" exe="$4" start=$SECONDS
  while kill -0 "$pid" 2>/dev/null; do
    if [ $((SECONDS - start)) -ge "$limit" ]; then
      : >"$log.stalled"
      wine_stall_report "$pid" "$limit" "$log" "$exe"
      kill -KILL "$pid" 2>/dev/null
      return 0
    fi
    sleep 1
  done
}

# The Windows process ids of the program named NAME in the prefix and of
# every program it started, from the debugger's process tree.
_wine_process_tree() {
  local name="${1,,}"
  timeout 30 winedbg --command "info process" 2>/dev/null | tr -d '\r' | awk -v name="$name" '
    NR == 1 { next }
    {
      q = index($0, "'\''"); if (!q) next
      exe = tolower(substr($0, q + 1)); sub(/'\''.*/, "", exe)
      id = $1; sub(/^=/, "", id)
      if (depth && q > depth) { print id; next }
      depth = 0
      if (exe == name) { print id; depth = q }
    }'
}

# The host process ids of the Wine servers of PREFIX.
_wine_server_pids() {
  local p
  for p in /proc/[0-9]*; do
    [[ "$(cat "$p/comm" 2>/dev/null)" == wineserver* ]] || continue
    { tr '\0' '\n' <"$p/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$1" && echo "${p#/proc/}"
  done
}

# The debugger names a frame of our own programs and libraries only by its
# offset in the module ("in engine_tests (+0x1a2b)"): such a frame gets its
# function and source line from the module beside the program.
_wine_frame_lines() {
  local dir="$1" line module offset file base
  while IFS= read -r line; do
    echo "$line"
    [[ "$line" =~ \ in\ ([A-Za-z0-9_.-]+)\ \(\+0x([0-9a-f]+)\) ]] || continue
    module="${BASH_REMATCH[1]}" offset="${BASH_REMATCH[2]}"
    for file in "$dir/$module.exe" "$dir/$module.dll" "$dir/$module"; do
      [ -f "$file" ] || continue
      base="$(x86_64-w64-mingw32-objdump -p "$file" 2>/dev/null | awk '$1 == "ImageBase" { print $2; exit }')"
      [ -n "$base" ] || break
      LC_ALL=C x86_64-w64-mingw32-addr2line -f -C -i -p -e "$file" "$(printf '0x%x' $((0x$base + 0x$offset)))" 2>/dev/null |
        sed 's/^/       /'
      break
    done
  done
}

# Says where the stalled program PID (its Wine process) stands: the test case
# its output last started, then the backtrace of each thread of it and of
# the programs it started, and each host thread's kernel wait.
wine_stall_report() {
  local pid="$1" limit="$2" log="$3" exe="$4" name wpid tids cmds t servers
  name="$(basename "${exe//\\//}")"
  echo
  echo "== STALLED: $name still running after $limit s; ended after this report"
  echo "== test case: $(tr -d '\r' <"$log" | awk '
    /^\[ RUN      \] / { c = $4 }
    /^\[       OK \] / || /^\[  FAILED  \] / { if ($4 == c) c = "" }
    END { print (c == "" ? "(none running)" : c) }')"
  servers="$(_wine_server_pids "$WINEPREFIX")"
  echo "== the prefix's Wine server: ${servers:-none running}"
  echo "== host threads (id, name, state, kernel wait):"
  for t in /proc/"$pid"/task/*; do
    [ -r "$t/stat" ] || continue
    echo "   ${t##*/} $(cat "$t/comm" 2>/dev/null) $(awk '{print $3}' "$t/stat" 2>/dev/null) $(cat "$t/wchan" 2>/dev/null)"
  done
  if [ -z "$servers" ]; then
    echo "== no backtraces: the debugger needs the server; a program whose server is gone waits for it forever"
    echo "== end of the stall report for $name"
    return 0
  fi
  for wpid in $(_wine_process_tree "$name"); do
    tids="$(timeout 30 winedbg --command "info thread" 2>/dev/null | tr -d '\r' |
      awk -v p="$wpid" '/^[0-9a-f]/ { cur = $1 } /^\t/ && cur == p { print $1 }')"
    cmds="$(mktemp "${TMPDIR:-/tmp}/wine-stall.XXXXXX")"
    for t in $tids; do echo "bt 0x$t"; done >"$cmds"
    echo detach >>"$cmds"
    echo "== Windows process $wpid, threads: $(echo $tids)"
    timeout 60 winedbg --file "$cmds" "0x$wpid" 2>&1 | tr -d '\r' | grep -v '^0x[0-9a-f]*.*: ret' |
      _wine_frame_lines "$(dirname "$exe")" || echo "   (the debugger could not attach in time)"
    rm -f "$cmds"
  done
  echo "== end of the stall report for $name"
}

wine_env_stop() {
  local prefix
  for prefix in "${_wine_env_started_servers[@]}"; do
    WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
    WINEPREFIX="$prefix" wineserver -w >/dev/null 2>&1 || true
  done
  _wine_env_started_servers=()
  unset WINE_DESKTOP_PREFIX WINE_DESKTOP_DISPLAY
  if [ ${#_wine_env_xvfb_pids[@]} -gt 0 ]; then
    kill "${_wine_env_xvfb_pids[@]}" >/dev/null 2>&1 || true
    wait "${_wine_env_xvfb_pids[@]}" 2>/dev/null || true
    _wine_env_xvfb_pids=()
    unset DISPLAY WINE_ENV_HEADLESS
  fi
}
