# shellcheck shell=bash
# End-to-end harness, sourced by the scenario scripts in this folder. A scenario drives
# Windows programs inside the Wine virtual desktop as a user would: keys through xdotool,
# the clipboard through xclip, and reads the programs' state back through wintool.exe.
#
#   source "$(dirname "$0")/harness.sh"
#   e2e_begin "$@"          # [BUILD_DIR]; else $QUILLORA_BUILD_DIR
#   start_notepad
#   type_text 'Hello'
#   wait_for_output 'Hello' window_text Notepad Edit || e2e_fail "..."
#
# For Quillora itself: reset_quillora_data, then start_quillora [ARGS] (waits for TFormMain).
#
# e2e_begin joins the build folder's Wine session (the ctest fixture wine_session) or, run by
# hand, starts one and stops it at the end. Processes a scenario starts through the harness
# are stopped when it ends, pass or fail.

E2E_HARNESS_DIR=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
E2E_SCRIPTS_DIR=$(readlink -f "$E2E_HARNESS_DIR/../../scripts")
# shellcheck source=scripts/wine-session.sh
source "$E2E_SCRIPTS_DIR/wine-session.sh"

E2E_TIMEOUT=${E2E_TIMEOUT:-20}
E2E_TYPE_DELAY_MS=${E2E_TYPE_DELAY_MS:-30}
E2E_PIDS=()
E2E_PID_PATTERNS=()
E2E_OWNS_SESSION=
E2E_LAST_OUTPUT=

e2e_log() { echo "[$(date +%T)] $*" >&2; }

# e2e_begin [BUILD_DIR]: Wine environment, session, scenario folder ($E2E_DIR), clean-up trap.
e2e_begin() {
  set -u -o pipefail
  local build_dir=${1:-${QUILLORA_BUILD_DIR:-}}
  [[ -n $build_dir ]] || wine_env_die "usage: ${0##*/} BUILD_DIR (or set QUILLORA_BUILD_DIR)"
  wine_env_init "$build_dir"
  WINTOOL=${QUILLORA_WINTOOL:-$QUILLORA_BUILD_DIR/tests/support/wintool.exe}
  [[ -f $WINTOOL ]] || wine_env_die "no wintool at $WINTOOL: build the wintool target"
  E2E_NAME=$(basename "$0" .sh)
  E2E_DIR=$QUILLORA_BUILD_DIR/e2e-runs/$E2E_NAME
  rm -rf "$E2E_DIR"
  mkdir -p "$E2E_DIR"
  trap e2e_end EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  if ! session_use; then
    e2e_log "no Wine session for $QUILLORA_BUILD_DIR: starting one for this scenario"
    E2E_OWNS_SESSION=1
    bash "$E2E_SCRIPTS_DIR/wine-session.sh" start "$QUILLORA_BUILD_DIR" "$WINTOOL" >&2 || wine_env_die "no Wine session"
    session_use || wine_env_die "the Wine session died at once"
  fi
  E2E_DESKTOP_WINDOW=$(session_record desktop.window)
  e2e_log "scenario $E2E_NAME on display $DISPLAY, logs in $E2E_DIR"
}

# shellcheck disable=SC2317  # runs from the EXIT trap
e2e_end() {
  local status=$? i
  ((status == 0)) || e2e_record_failure_state
  for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
    stop_pid "${E2E_PIDS[i]}" "${E2E_PID_PATTERNS[i]}"
  done
  if [[ -n $E2E_OWNS_SESSION ]]; then
    bash "$E2E_SCRIPTS_DIR/wine-session.sh" stop "$QUILLORA_BUILD_DIR" >&2
  fi
  if ((status == 0)); then e2e_log "PASS $E2E_NAME"; else e2e_log "FAIL $E2E_NAME (exit $status)"; fi
  exit "$status"
}

# What the desktop looked like when the scenario failed: its windows and, if ImageMagick is
# there, a screenshot.
e2e_record_failure_state() {
  wintool windows >"$E2E_DIR/windows.txt" 2>&1 &&
    e2e_log "top-level windows at failure ($E2E_DIR/windows.txt):" && grep visible "$E2E_DIR/windows.txt" >&2
  if command -v import >/dev/null; then
    import -window root "$E2E_DIR/failure.png" 2>/dev/null && e2e_log "screenshot: $E2E_DIR/failure.png"
  fi
}

e2e_fail() {
  e2e_log "FAILED: $*"
  exit 1
}

# e2e_track PID PATTERN: stop this process (identified by PATTERN in its command line) at the end.
e2e_track() {
  E2E_PIDS+=("$1")
  E2E_PID_PATTERNS+=("$2")
}

# wine_start NAME PROGRAM [ARGS...]: starts a Windows program in the desktop, in the background.
# Its output goes to $E2E_DIR/NAME.log; its pid is in E2E_STARTED_PID.
wine_start() {
  local name=$1
  shift
  "$WINELOADER" "$@" </dev/null >"$E2E_DIR/$name.log" 2>&1 &
  E2E_STARTED_PID=$!
  e2e_track "$E2E_STARTED_PID" "${1##*[\\/]}"
}

# wintool ARGS...: the project's helper for looking into the desktop (see tests/support/wintool.cpp).
wintool() {
  "$WINELOADER" "$WINTOOL" "$@"
}

# window_text WINDOW [CHILD_CLASS]: a window's text as UTF-8.
window_text() {
  wintool text "$@"
}

# Starts Wine's notepad with an empty document and waits for its window.
start_notepad() {
  # The full path makes the pid notepad's own (a bare "notepad" runs through start.exe).
  wine_start notepad 'C:\windows\system32\notepad.exe'
  wintool wait-window Notepad $((E2E_TIMEOUT * 1000)) || e2e_fail "notepad's window did not appear"
}

# start_quillora [ARGS...]: starts this build's program and waits for its main window.
start_quillora() {
  wine_start quillora "$QUILLORA_BUILD_DIR/src/shell/quillora.exe" "$@"
  wintool wait-window TFormMain $((E2E_TIMEOUT * 1000)) || e2e_fail "Quillora's main window did not appear"
}

# Ends the program the way File > Exit does (closing its window only hides it to the tray).
exit_quillora() {
  wintool command TFormMain 104
}

# The program's data folder in the prefix, as Linux sees it.
quillora_data_dir() {
  echo "$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Marnwick/Quillora"
}

# The user database as the program and qdbtool name it.
quillora_database_win() {
  echo "C:\\users\\$(id -un)\\AppData\\Local\\Marnwick\\Quillora\\user.qdb"
}

# qdbtool ARGS...: this build's database tool, in the prefix.
qdbtool() {
  "$WINELOADER" "$QUILLORA_BUILD_DIR/src/tools/qdbtool/qdbtool.exe" "$@"
}

# Scenarios share the prefix, so each starts from no saved data.
reset_quillora_data() {
  rm -rf "$(quillora_data_dir)"
}

# focus_window WINDOW: makes it Wine's foreground window and gives the desktop the X focus,
# so typed keys reach it.
focus_window() {
  wintool foreground "$1" || e2e_fail "could not bring '$1' to the front"
  focus_desktop
}

# screenshot NAME [SETTLE_SECONDS]: the screen, once the window had time to paint, as
# NAME.png beside the scenario's logs (for looking at; nothing is checked on it).
screenshot() {
  sleep "${2:-0.7}"
  import -window root "$E2E_DIR/$1.png" 2>/dev/null || true
}

# wait_dialog CLASS: waits until a window of that class shows, and a moment for its focus.
wait_dialog() {
  wintool wait-window "$1" $((E2E_TIMEOUT * 1000)) || e2e_fail "no $1 window appeared"
  sleep 0.5
}

focus_desktop() {
  xdotool windowfocus --sync "$E2E_DESKTOP_WINDOW" || e2e_fail "could not focus the Wine desktop"
}

# type_text TEXT: types TEXT into the focused window, key by key.
type_text() {
  focus_desktop
  xdotool type --delay "$E2E_TYPE_DELAY_MS" -- "$1" || e2e_fail "xdotool could not type '$1'"
}

# press_keys KEY...: key chords in xdotool's names, e.g. ctrl+a Return.
press_keys() {
  focus_desktop
  xdotool key --delay "$E2E_TYPE_DELAY_MS" -- "$@" || e2e_fail "xdotool could not press $*"
}

# clipboard_set TEXT: puts TEXT on the X clipboard, as another X program would. The xclip that
# serves it ends when another program takes the clipboard.
clipboard_set() {
  printf '%s' "$1" | xclip -selection clipboard -i -quiet >>"$E2E_DIR/xclip.log" 2>&1 &
  e2e_track "$!" xclip
}

# clipboard_get: the X clipboard's text.
clipboard_get() {
  xclip -o -selection clipboard 2>/dev/null
}

windows_clipboard_get() {
  wintool clipboard-get
}

windows_clipboard_formats() {
  wintool clipboard-formats
}

windows_clipboard_set() {
  wintool clipboard-set "$1"
}

# wait_for [-t SECONDS] CONDITION: polls the shell command CONDITION until it succeeds.
# Fails (status 1) after the time-out, default $E2E_TIMEOUT seconds.
wait_for() {
  local seconds=$E2E_TIMEOUT
  if [[ $1 == -t ]]; then
    seconds=$2
    shift 2
  fi
  local condition=$1
  # shellcheck disable=SC2317  # called through wait_until
  e2e_condition_holds() { eval "$condition" >/dev/null 2>&1; }
  wait_until "$seconds" e2e_condition_holds && return 0
  e2e_log "timed out after ${seconds}s waiting for: $condition"
  return 1
}

# wait_for_output [-t SECONDS] EXPECTED COMMAND...: polls until COMMAND prints exactly EXPECTED.
# The last output is kept in E2E_LAST_OUTPUT for the failure message.
wait_for_output() {
  local seconds=$E2E_TIMEOUT
  if [[ $1 == -t ]]; then
    seconds=$2
    shift 2
  fi
  local expected=$1
  shift
  local deadline=$((SECONDS + seconds + 1))
  while :; do
    # A sentinel keeps trailing newlines, which $(...) would strip.
    E2E_LAST_OUTPUT=$("$@" 2>/dev/null; echo .)
    E2E_LAST_OUTPUT=${E2E_LAST_OUTPUT%.}
    [[ $E2E_LAST_OUTPUT == "$expected" ]] && return 0
    ((SECONDS < deadline)) || break
    sleep 0.1
  done
  e2e_log "timed out after ${seconds}s waiting for '$*' to print '$expected'; last output: '$E2E_LAST_OUTPUT'"
  return 1
}

# assert_equals EXPECTED ACTUAL WHAT
assert_equals() {
  [[ $2 == "$1" ]] || e2e_fail "$3: expected '$1', got '$2'"
}

# --- The multiple clipboard: the store the clip scenarios share ---

# The store of the multiple-clipboard action clip_store_setup makes, as Linux and as the
# program name it.
clip_store_dir() {
  echo "$(quillora_data_dir)/Clips"
}
clip_store_win() {
  local database
  database=$(quillora_database_win)
  echo "${database%\\*}\\Clips"
}

# clip_store_setup [OPTIONS...]: from no saved data, a database holding a multiple-clipboard
# action on that store; OPTIONS go to qdbtool add-multiclip (--command, --category ...).
clip_store_setup() {
  reset_quillora_data
  mkdir -p "$(quillora_data_dir)"
  qdbtool add-multiclip "$(quillora_database_win)" "$(clip_store_win)" "$@" >"$E2E_DIR/qdbtool.log" 2>&1 ||
    e2e_fail "qdbtool add-multiclip failed: $(cat "$E2E_DIR/qdbtool.log")"
}

# nvtree ARGS...: this build's tree file tool, in the prefix.
nvtree() {
  "$WINELOADER" "$QUILLORA_BUILD_DIR/src/tools/nvtree/nvtree.exe" "$@"
}

# copy TYPE TEXT: an X program copies (xclip serves it until another copy replaces it).
copy() {
  printf '%s' "$2" | xclip -selection clipboard -t "$1" -i -quiet >>"$E2E_DIR/xclip.log" 2>&1 &
  e2e_track "$!" xclip
}
# copy_picture FILE.bmp: the same with a picture.
copy_picture() {
  xclip -selection clipboard -t image/bmp -i -quiet "$1" >>"$E2E_DIR/xclip.log" 2>&1 &
  e2e_track "$!" xclip
}

clip_files() { find "$(clip_store_dir)" -maxdepth 1 -name '*.clipdata' -printf '%f\n' 2>/dev/null | sort; }
clip_count() { clip_files | wc -l; }
# wait_clips N WHAT: until the store folder holds N clip files; then a pause longer than the
# capture delay, so that the next copy is a change of its own and not part of a burst.
wait_clips() {
  wait_for "[[ \$(clip_count) -eq $1 ]]" || e2e_fail "$2: $(clip_count) clip files instead of $1: $(clip_files | tr '\n' ' ')"
  sleep 1
}
# The store as nvtree lists it, without times, sizes and file names (they differ per run).
listing() {
  nvtree clips "$(clip_store_win)" | tr -d '\r' |
    sed -E 's/^( *)[0-9-]+ [0-9:]+ UTC  ([A-Za-z ]+)  [0-9]+ bytes  [^ ]+  /\1\2  /'
}

# notepad_text: notepad's text, line breaks as \n.
notepad_text() { window_text Notepad Edit | sed -z 's/\r\n/\\n/g; s/\n$//'; }
E2E_CLIP_SELECTOR='Quillora - Clips'
clip_selector_shown() { wintool is-foreground "$E2E_CLIP_SELECTOR" 2>/dev/null | grep -q 1; }
# open_clip_selector: the action's command ("clips") and the trigger typed in notepad; the
# selector comes to the front.
open_clip_selector() {
  focus_window Notepad
  type_text 'clips'
  press_keys F12
  wait_for clip_selector_shown || e2e_fail "the clip selector did not come up: $(wintool windows | grep -i visible)"
  sleep 0.5
}

# open_preferences [N]: File > Preferences in the running program, in front; with N, the
# category N places below the first (General) is shown. The categories have the focus.
open_preferences() {
  wintool command TFormMain 100 || e2e_fail "could not post File > Preferences"
  wintool wait-window Preferences $((E2E_TIMEOUT * 1000)) || e2e_fail "the preferences dialog did not open"
  focus_window Preferences
  if (($# > 0)); then
    local downs=()
    for ((i = 0; i < $1; i++)); do downs+=(Down); done
    press_keys alt+c Home "${downs[@]}"
  fi
}
# press_preferences_ok: OK from the categories (Enter there presses the default button).
press_preferences_ok() {
  press_keys alt+c Return
  wait_for '! wintool wait-window Preferences 200' || e2e_fail "OK did not close the preferences dialog"
}

# finish_quillora PID: File > Exit; the program ends with status 0.
finish_quillora() {
  local pid=$1
  exit_quillora || e2e_fail "could not ask the program to exit"
  wait_for "! kill -0 $pid 2>/dev/null || grep -q '^State:.*Z' /proc/$pid/status" || e2e_fail "the program did not end"
  wait "$pid"
  assert_equals 0 "$?" "the program's exit status"
}
