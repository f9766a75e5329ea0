#!/bin/bash
# The program killed at random moments while it saves at exit, many times over: each restart
# finds the database (or, recovered, its backup) with every action saved before.
#
#   tests/e2e/save_kills.sh BUILD_DIR
# shellcheck source=tests/e2e/harness.sh
source "$(dirname "$0")/harness.sh"
e2e_begin "$@"

program="$QUILLORA_BUILD_DIR/src/shell/quillora.exe"
data=$(quillora_data_dir)
database_win=$(quillora_database_win)
rounds=${SAVE_KILL_ROUNDS:-6}
actions=(a0 a1 a2 a3 a4)

reset_quillora_data
mkdir -p "$data"
for command in "${actions[@]}"; do
  qdbtool add-text "$database_win" "$command" "text of $command" >>"$E2E_DIR/qdbtool.log" 2>&1 ||
    e2e_fail "qdbtool failed: $(cat "$E2E_DIR/qdbtool.log")"
done
start_notepad

# start_or_recover: starts the program; a damaged database's recovery dialog is answered yes.
start_or_recover() {
  wine_start quillora "$program"
  local i
  for i in $(seq 1 $((E2E_TIMEOUT * 5))); do
    if wintool wait-window QuilloraChoiceBox 1 >/dev/null 2>&1; then
      e2e_log "the recovery dialog appeared: recovering from the backup"
      recoveries=$((recoveries + 1))
      sleep 0.5
      xdotool key Return
    fi
    wintool wait-window TFormMain 100 >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  e2e_fail "the program did not start after a kill"
}
ended() { ! kill -0 "$1" 2>/dev/null || grep -q '^State:.*Z' "/proc/$1/status"; }

# run_command N: in notepad, runs one of the actions; its usage count gives the exit a save.
run_command() {
  focus_window Notepad
  press_keys ctrl+a Delete
  type_text "${actions[$1 % ${#actions[@]}]}"
  press_keys F12
  wait_for "window_text Notepad Edit | grep -q 'text of'" || e2e_fail "round $1: the command did not run"
  sleep 0.7
}
now_ms() { date +%s%3N; }

e2e_log "how long an exit with a save takes"
start_or_recover
run_command 0
begin=$(now_ms)
exit_quillora
until ended "$E2E_STARTED_PID"; do
  (($(now_ms) - begin < E2E_TIMEOUT * 1000)) || e2e_fail "the program did not end"
  sleep 0.01
done
exit_ms=$(($(now_ms) - begin + 1))
e2e_log "an exit took $exit_ms ms"

recoveries=0
killed_running=0
round=0
# Until enough kills came while the program still ran; a kill that came too late narrows the
# window for the next rounds. Exit times vary a lot on a loaded machine (the first one, which
# sets the window, may be slow), so rounds whose kill came late are allowed generously.
while ((killed_running < rounds)); do
  round=$((round + 1))
  ((round <= rounds * 4)) || e2e_fail "only $killed_running of $((round - 1)) kills came while the program still ran"

  start_or_recover
  pid=$E2E_STARTED_PID
  run_command "$round"
  exit_quillora
  # Somewhere inside the exit, the save included.
  delay=$((RANDOM % exit_ms))
  sleep "$((delay / 1000)).$(printf '%03d' $((delay % 1000)))"
  if ended "$pid"; then
    exit_ms=$((delay > 20 ? delay : 20))
  else
    killed_running=$((killed_running + 1))
  fi
  kill -9 "$pid" 2>/dev/null
  wait_for "ended $pid" || e2e_fail "round $round: the killed program still runs"
  wait "$pid" 2>/dev/null
done

e2e_log "after $round kills ($killed_running while it ran, $recoveries recoveries): every action is there"
start_or_recover
exit_quillora
wait_for "ended $E2E_STARTED_PID" || e2e_fail "the program did not end"
qdbtool list "$database_win" | tr -d '\r' >"$E2E_DIR/list.txt" 2>&1 || e2e_fail "qdbtool list failed"
for command in "${actions[@]}"; do
  grep -q "^$command	Type text	text of $command	" "$E2E_DIR/list.txt" ||
    e2e_fail "action $command is lost: $(cat "$E2E_DIR/list.txt")"
done
