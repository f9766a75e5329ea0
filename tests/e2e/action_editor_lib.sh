# shellcheck shell=bash
# What the action editor's scenarios share, sourced after harness.sh and e2e_begin: opening
# the wizard, keys on it, its fields and error boxes, the saved list.
data=$(quillora_data_dir)
database_win=$(quillora_database_win)
shot() {
  [[ -n ${E2E_SHOTS:-} ]] || return 0
  mkdir -p "$E2E_SHOTS"
  sleep 0.4
  import -window root "$E2E_SHOTS/$1.png" 2>/dev/null || true
}
wizard_shown() { wintool wait-window "$1" 200 >/dev/null 2>&1; }
# new_action: Ctrl+N in the main window opens the wizard on the type page.
new_action() {
  focus_window TFormMain
  press_keys ctrl+n
  wintool wait-window 'Add a new action' $((E2E_TIMEOUT * 1000)) || e2e_fail "Ctrl+N opened no wizard"
  sleep 0.3
}
# keys on the wizard, which has the focus inside the desktop
wizard_keys() {
  local key
  for key in "$@"; do
    xdotool key "$key"
    sleep 0.3
  done
}
wizard_gone() { wait_for "! wizard_shown '$1'" || e2e_fail "the wizard '$1' stayed open"; }
# The program's error box: its text, then closed with Enter.
error_text() { wintool children QuilloraChoiceBox | awk -F'\t' '$1 == "Static" && $2 != "" { print $2; exit }'; }
# The texts of the wizard's visible edit fields, one a line.
wizard_fields() { printf '%s' "$(wintool children "$1" | awk -F'\t' '$1 == "Edit" { print $2 }')"; }
listing() {
  qdbtool list "$database_win" >"$E2E_DIR/list.txt" 2>&1 || e2e_fail "qdbtool list failed: $(cat "$E2E_DIR/list.txt")"
  tr -d '\r' <"$E2E_DIR/list.txt"
}
exit_and_wait() {
  local pid=$1
  exit_quillora || e2e_fail "could not ask the program to exit"
  wait_for "! kill -0 $pid 2>/dev/null" || e2e_fail "the program did not end"
}

