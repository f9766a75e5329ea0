#!/bin/bash
# Runs a Windows program of a build folder under Wine and returns its exit code:
#
#   wine-run.sh PROGRAM.exe [ARGS...]
#
# CMake's CMAKE_CROSSCOMPILING_EMULATOR, so ctest runs the cross-built tests through it.
# The build folder is the nearest folder above PROGRAM.exe that holds CMakeCache.txt
# (else $QUILLORA_BUILD_DIR). Inside a live test session (scripts/wine-session.sh) the
# program joins the session's display and desktop; otherwise it gets a private Xvfb that
# ends, together with the Wine programs it left, when it does.
set -u

scripts_dir=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
# shellcheck source=scripts/wine-session.sh
source "$scripts_dir/wine-session.sh"

find_build_dir() {
  local dir
  dir=$(dirname "$(readlink -f "$1")")
  while [[ $dir != / ]]; do
    if [[ -f $dir/CMakeCache.txt ]]; then
      echo "$dir"
      return 0
    fi
    dir=$(dirname "$dir")
  done
  [[ -n ${QUILLORA_BUILD_DIR:-} ]] || return 1
  echo "$QUILLORA_BUILD_DIR"
}

(($# >= 1)) || wine_env_die "usage: wine-run.sh PROGRAM.exe [ARGS...]"
[[ -f $1 ]] || wine_env_die "no program '$1'"
build_dir=$(find_build_dir "$1") || wine_env_die "no build folder (CMakeCache.txt) above '$1'; set QUILLORA_BUILD_DIR"
wine_env_init "$build_dir"
ensure_prefix

if session_use; then
  exec "$WINELOADER" "$@"
fi

# A private display. The lock keeps other private runs and session starts out meanwhile:
# two displays in one prefix's desktop do not mix.
session_lock
if session_use; then
  session_unlock
  exec "$WINELOADER" "$@"
fi
if ! wait_until 5 pid_ended "$(prefix_wineserver_pid)" wineserver; then
  # The server lingers a few seconds after its last program; beyond that someone is using it.
  wine_env_die "Wine programs are running in $WINEPREFIX outside a live test session; close them" \
    "(a session left half-dead ends with: scripts/wine-session.sh stop $QUILLORA_BUILD_DIR)"
fi

xvfb_log=$(mktemp "$QUILLORA_BUILD_DIR/.wine-run-xvfb.XXXXXX")
# shellcheck disable=SC2317  # runs from the EXIT trap
stop_private_run() {
  local server_pid
  # Only what this run started: no session and no other server was there before it.
  if server_pid=$(prefix_wineserver_pid); then
    "$WINESERVER" -k 2>/dev/null
    wait_until 5 pid_ended "$server_pid" wineserver
  fi
  stop_private_display
  rm -f "$xvfb_log"
}
trap stop_private_run EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

start_private_display "$xvfb_log" {QUILLORA_SESSION_LOCK_FD}>&-
# Waited for in the background: bash runs a trap only once its foreground command ends, so a
# TERM sent to this script alone would otherwise wait for the program to end by itself.
"$WINELOADER" "$@" <&0 {QUILLORA_SESSION_LOCK_FD}>&- &
wait "$!"
exit $?
