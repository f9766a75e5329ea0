# shellcheck shell=bash
# Sourced by the scripts that run Quillora's Windows builds under Wine.
#
#   source scripts/wine-env.sh
#   wine_env_init BUILD_DIR     # exports the Wine environment of that build folder
#   ensure_prefix               # creates its 64-bit prefix once
#   start_private_display LOG   # a fresh Xvfb for this shell; stop_private_display ends it
#
# Every build folder gets its own prefix, home and cache, so builds never share Wine state.

QUILLORA_WINE64=/usr/lib/wine/wine64
QUILLORA_WINESERVER=/usr/lib/wine/wineserver64
# Written last when the prefix is created, so a half-made prefix is never taken for ready.
QUILLORA_PREFIX_MARKER=.quillora-prefix-ready
QUILLORA_DESKTOP_SIZE=1024x768

wine_env_die() {
  echo "${0##*/}: $*" >&2
  exit 1
}

# wine_env_init BUILD_DIR
wine_env_init() {
  local build_dir
  build_dir=$(cd "$1" 2>/dev/null && pwd) || wine_env_die "no build folder '$1'"
  export QUILLORA_BUILD_DIR=$build_dir
  # The tests' prefix, unless the caller keeps the user's own elsewhere (scripts/run.sh).
  export WINEPREFIX=${QUILLORA_WINEPREFIX:-$build_dir/wineprefix}
  export WINEARCH=win64
  # /usr/bin/wine picks the 32-bit loader, which cannot run here.
  export WINELOADER=$QUILLORA_WINE64
  export WINESERVER=$QUILLORA_WINESERVER
  export WINEDEBUG=-all
  # No install prompts for .NET or Gecko, and no desktop menu entries written for the host.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  # UTF-8 arguments and output; Wine's ANSI code page is then 1252.
  export LANG=C.UTF-8 LC_ALL=C.UTF-8
  export HOME=$build_dir/wine-home
  export XDG_CACHE_HOME=$HOME/.cache
  mkdir -p "$XDG_CACHE_HOME"
}

# True when PID is a live process (not a zombie) whose command line contains PATTERN.
# Checking the command line keeps a recycled pid from being mistaken for ours.
pid_is() {
  local pid=$1 pattern=$2 stat args
  [[ $pid =~ ^[0-9]+$ ]] || return 1
  { read -r stat < "/proc/$pid/stat"; } 2>/dev/null || return 1
  stat=${stat##*) }
  [[ ${stat:0:1} != Z ]] || return 1
  { mapfile -d '' -t args < "/proc/$pid/cmdline"; } 2>/dev/null || return 1
  [[ "${args[*]}" == *"$pattern"* ]]
}

# stop_pid PID PATTERN [SECONDS]: TERM, wait for it to end, KILL if it does not in time.
stop_pid() {
  local pid=$1 pattern=$2 seconds=${3:-5}
  pid_is "$pid" "$pattern" || return 0
  kill -TERM "$pid" 2>/dev/null
  wait_until "$seconds" pid_ended "$pid" "$pattern" && return 0
  kill -KILL "$pid" 2>/dev/null
  wait_until 2 pid_ended "$pid" "$pattern"
}

pid_ended() { ! pid_is "$@"; }

# wait_until SECONDS COMMAND...: polls COMMAND every 50 ms; fails when time runs out.
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  # SECONDS counts whole seconds, so one extra second keeps the time-out from coming early.
  deadline=$((deadline + 1))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

# The pid of the wineserver that serves $WINEPREFIX, if one runs.
# Wine names the server's folder after the prefix's device and inode.
prefix_wineserver_pid() {
  local device inode server_dir comm pid cwd
  read -r device inode < <(stat -c '%d %i' "$WINEPREFIX" 2>/dev/null) || return 1
  printf -v server_dir 'server-%x-%x' "$device" "$inode"
  for comm in /proc/[0-9]*/comm; do
    { read -r pid < "$comm"; } 2>/dev/null || continue
    [[ $pid == wineserver* ]] || continue
    pid=${comm#/proc/}
    pid=${pid%/comm}
    cwd=$(readlink "/proc/$pid/cwd" 2>/dev/null) || continue
    if [[ ${cwd##*/} == "$server_dir" ]]; then
      echo "$pid"
      return 0
    fi
  done
  return 1
}

# Creates the prefix once per build folder; concurrent callers wait for the first.
ensure_prefix() {
  [[ -e $WINEPREFIX/$QUILLORA_PREFIX_MARKER ]] && return 0
  local lock_fd
  exec {lock_fd}>"$QUILLORA_BUILD_DIR/wineprefix.lock"
  flock "$lock_fd"
  if [[ ! -e $WINEPREFIX/$QUILLORA_PREFIX_MARKER ]]; then
    echo "Creating the Wine prefix $WINEPREFIX (once per build folder)..." >&2
    # A prefix without the marker was cut short: start it over.
    rm -rf "$WINEPREFIX"
    # No display needed, and none wanted: wineboot's window would land on the user's screen.
    local log=$QUILLORA_BUILD_DIR/wineprefix-create.log
    if ! (
      # The wineserver that wineboot starts must not hold the lock after us.
      exec {lock_fd}>&-
      unset DISPLAY
      "$WINELOADER" wineboot -i &&
        "$WINELOADER" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f &&
        "$WINELOADER" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$QUILLORA_DESKTOP_SIZE" /f &&
        # The registry reaches the disk when the server ends.
        "$WINESERVER" -w
    ) >"$log" 2>&1; then
      exec {lock_fd}>&-
      cat "$log" >&2
      wine_env_die "creating the Wine prefix failed (log: $log)"
    fi
    touch "$WINEPREFIX/$QUILLORA_PREFIX_MARKER"
  fi
  exec {lock_fd}>&-
}

# start_private_display LOG: starts an Xvfb on a free display number and exports DISPLAY.
# Sets QUILLORA_XVFB_PID. The X server's own output goes to LOG.
start_private_display() {
  local log=$1 display_file
  display_file=$(mktemp "$QUILLORA_BUILD_DIR/.xvfb-display.XXXXXX")
  # -displayfd picks a free display number: fixed numbers collide with other users of the machine.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" </dev/null >"$log" 2>&1 &
  QUILLORA_XVFB_PID=$!
  # The number is written once the server accepts connections.
  if ! wait_until 10 test -s "$display_file"; then
    rm -f "$display_file"
    stop_pid "$QUILLORA_XVFB_PID" Xvfb
    cat "$log" >&2
    wine_env_die "Xvfb did not start (log: $log)"
  fi
  export DISPLAY
  DISPLAY=:$(<"$display_file")
  rm -f "$display_file"
}

stop_private_display() {
  [[ -n ${QUILLORA_XVFB_PID:-} ]] && stop_pid "$QUILLORA_XVFB_PID" Xvfb
  QUILLORA_XVFB_PID=
}
