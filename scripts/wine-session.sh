#!/bin/bash
# A Wine test session for one build folder: a private Xvfb, a persistent wineserver for the
# build's prefix and a virtual desktop kept open by wintool. Tests started while it lives reuse
# all three, which saves seconds per test and keeps every program on one display.
#
#   wine-session.sh start BUILD_DIR WINTOOL_EXE
#   wine-session.sh stop BUILD_DIR
#   wine-session.sh status BUILD_DIR
#
# Sourced, it provides session_use, which joins a live session's display.
# The session's records live in BUILD_DIR/wine-session/.

# shellcheck source=scripts/wine-env.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"

session_dir() { echo "$QUILLORA_BUILD_DIR/wine-session"; }

session_record() {
  local value
  { value=$(<"$(session_dir)/$1"); } 2>/dev/null || return 1
  echo "$value"
}

# Holds the build folder's session lock (QUILLORA_SESSION_LOCK_FD) until session_unlock.
# Serialises starting and stopping sessions with runs that bring their own display.
session_lock() {
  mkdir -p "$(session_dir)"
  exec {QUILLORA_SESSION_LOCK_FD}>"$(session_dir)/lock"
  flock "$QUILLORA_SESSION_LOCK_FD"
}

session_unlock() {
  exec {QUILLORA_SESSION_LOCK_FD}>&-
}

session_alive() {
  pid_is "$(session_record xvfb.pid)" Xvfb &&
    pid_is "$(session_record wineserver.pid)" wineserver &&
    pid_is "$(session_record holder.pid)" hold-desktop
}

# Exports the live session's DISPLAY; fails when there is no live session.
session_use() {
  session_alive || return 1
  export DISPLAY
  DISPLAY=$(session_record display)
}

# Ends whatever a session left, alive or half-dead, by the pids it recorded.
session_stop_locked() {
  local dir server_pid
  dir=$(session_dir)
  stop_pid "$(session_record holder.pid)" hold-desktop
  # -k ends this prefix's server and every program in it; other prefixes are untouched.
  if server_pid=$(prefix_wineserver_pid); then
    if [[ $server_pid != "$(session_record wineserver.pid)" ]]; then
      # Programs on another display would fail in our desktop (BadWindow), so they cannot stay.
      echo "Stopping Wine programs left running in $WINEPREFIX (wineserver $server_pid)." >&2
    fi
    "$WINESERVER" -k 2>/dev/null
    wait_until 10 pid_ended "$server_pid" wineserver || stop_pid "$server_pid" wineserver
  fi
  stop_pid "$(session_record xvfb.pid)" Xvfb
  rm -f "$dir"/{display,xvfb.pid,wineserver.pid,holder.pid,desktop.window}
}

# A start that failed half-way leaves nothing running.
session_abort() {
  session_stop_locked
  wine_env_die "$*"
}

session_start() {
  local wintool=$1 dir holder_pid desktop_window
  [[ -f $wintool ]] || wine_env_die "no wintool at '$wintool'"
  ensure_prefix
  session_lock
  if session_alive; then
    echo "A Wine session is already running on display $(session_record display)."
    session_unlock
    return 0
  fi
  dir=$(session_dir)
  session_stop_locked
  ! prefix_wineserver_pid >/dev/null || wine_env_die "the old wineserver for $WINEPREFIX did not end"

  start_private_display "$dir/xvfb.log" {QUILLORA_SESSION_LOCK_FD}>&-
  echo "$QUILLORA_XVFB_PID" >"$dir/xvfb.pid"
  echo "$DISPLAY" >"$dir/display"

  # Persistent: the server, and with it the desktop, outlives the gaps between tests.
  "$WINESERVER" -p </dev/null >/dev/null 2>&1 {QUILLORA_SESSION_LOCK_FD}>&-
  wait_until 10 prefix_wineserver_pid >/dev/null || session_abort "wineserver did not start"
  prefix_wineserver_pid >"$dir/wineserver.pid"

  "$WINELOADER" "$wintool" hold-desktop </dev/null >"$dir/holder.log" 2>&1 {QUILLORA_SESSION_LOCK_FD}>&- &
  holder_pid=$!
  echo "$holder_pid" >"$dir/holder.pid"
  if ! wait_until 60 xdotool search --name '^Default - Wine desktop$' >/dev/null 2>&1; then
    cat "$dir/holder.log" >&2
    session_abort "the Wine desktop did not appear"
  fi
  desktop_window=$(xdotool search --name '^Default - Wine desktop$' | head -n 1)
  echo "$desktop_window" >"$dir/desktop.window"
  session_unlock
  echo "Wine session running: display $DISPLAY, wineserver $(<"$dir/wineserver.pid"), desktop holder $holder_pid."
}

session_stop() {
  session_lock
  session_stop_locked
  session_unlock
  echo "Wine session stopped."
}

session_main() {
  local command=${1:-} build_dir=${2:-}
  [[ -n $build_dir ]] || wine_env_die "usage: wine-session.sh start|stop|status BUILD_DIR [WINTOOL_EXE]"
  wine_env_init "$build_dir"
  case $command in
    start) session_start "${3:?wine-session.sh start needs the path of wintool.exe}" ;;
    stop) session_stop ;;
    status)
      if session_use; then echo "running on display $DISPLAY"; else echo "not running"; return 1; fi
      ;;
    *) wine_env_die "unknown command '$command' (start, stop or status)" ;;
  esac
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
  set -u
  session_main "$@"
fi
