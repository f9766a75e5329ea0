#!/bin/bash
# qdbtool as a process: adding, listing, exporting and importing actions, and its refusal to
# touch a database that a running program holds open.
#
#   qdbtool_cli.sh SCRATCH_DIR HOLDER_EXE QDBTOOL_COMMAND...   (commands may start with an emulator)
# HOLDER_EXE is db_crash_worker.exe: a program that keeps a database open while it saves.
set -u
scratch=$1
holder=$2
shift 2
qdbtool=("$@")
emulator=("${qdbtool[@]:0:${#qdbtool[@]}-1}")
rm -rf "$scratch" && mkdir -p "$scratch"
# shellcheck source=tests/tools/cli_checks.sh
source "$(dirname "$0")/cli_checks.sh"
check_error() {  # check_error DESCRIPTION PATTERN   (the message may span lines)
  tr '\r\n' '  ' <"$scratch/err" | grep -q "$2" || {
    printf 'FAILED: %s: standard error does not match %s: %s\n' "$1" "$2" "$(cat "$scratch/err")" >&2
    failures=$((failures + 1))
  }
}

db=$scratch/user.qdb
"${qdbtool[@]}" add-text "$db" sig "Best regards, wörld" 2>"$scratch/err"
check "add-text creates the database" 0 $?
"${qdbtool[@]}" add-text "$db" addr "1 Main Street" --category Letters 2>"$scratch/err"
check "add-text into a new category" 0 $?
"${qdbtool[@]}" add-text "$db" date "today" --category Letters 2>"$scratch/err"
check "add-text into the same category" 0 $?

expected_list=$'sig\tType text\tBest regards, wörld\tused 0\nLetters\tCategory\t\tused 0\n  addr\tType text\t1 Main Street\tused 0\n  date\tType text\ttoday\tused 0'
out=$("${qdbtool[@]}" list "$db" 2>"$scratch/err")
check "list status" 0 $?
check "list shows the tree" "$expected_list" "$(tr -d '\r' <<<"$out")"

for format in binary xml zip; do
  "${qdbtool[@]}" export "$db" "$scratch/export.$format" --format $format 2>"$scratch/err"
  check "export as $format" 0 $?
  "${qdbtool[@]}" import "$scratch/copy-$format.qdb" "$scratch/export.$format" 2>"$scratch/err"
  check "import of $format into a new database" 0 $?
  out=$("${qdbtool[@]}" list "$scratch/copy-$format.qdb" 2>"$scratch/err")
  check "the $format copy lists the same tree" "$expected_list" "$(tr -d '\r' <<<"$out")"
done
check "a zip export is a zip file" "PK" "$(head -c 2 "$scratch/export.zip")"

"${qdbtool[@]}" import "$db" "$scratch/export.binary" 2>"$scratch/err"
check "import appends" 0 $?
out=$("${qdbtool[@]}" list "$db" 2>"$scratch/err")
check "the imported actions follow the old ones" "$expected_list"$'\n'"$expected_list" "$(tr -d '\r' <<<"$out")"

# A running program holds its database open: qdbtool refuses it and leaves it alone, and
# everything else the command would have changed too (here the running program's clip store).
live_clips=$scratch/live-clips
"${qdbtool[@]}" add-multiclip "$scratch/live.qdb" "$live_clips" --category 'Notes:count=5' 2>"$scratch/err"
check "add-multiclip makes a store" 0 $?
cp "$live_clips/clipindex.dat" "$scratch/live-index.before"
held=$scratch/held.qdb
# The holder saves until it is told to stop (with a generous limit), so every refusal below is
# checked while the database is really held, however slowly the machine runs.
release=$scratch/release
"${emulator[@]}" "$holder" "$held" "$scratch/journal" 300 "$release" 2>"$scratch/holder-err" &
holder_pid=$!
for _ in $(seq 300); do grep -q saved "$scratch/journal" 2>/dev/null && break; sleep 0.1; done
"${qdbtool[@]}" list "$held" >/dev/null 2>"$scratch/err"
check "status for a database in use" 1 $?
check_error "a database in use" 'held\.qdb is in use by a running program'
"${qdbtool[@]}" add-multiclip "$held" "$live_clips" --category 'Added:manual' >/dev/null 2>"$scratch/err"
check "add-multiclip status for a database in use" 1 $?
check_error "add-multiclip on a database in use" 'held\.qdb is in use by a running program'
check "the held database's clip store is unchanged" 0 "$(cmp -s "$scratch/live-index.before" "$live_clips/clipindex.dat"; echo $?)"
"${qdbtool[@]}" add-multiclip "$held" "$scratch/new-clips" --category 'Added' >/dev/null 2>&1
check "add-multiclip status for a database in use and a new store" 1 $?
check "no store is made for a database in use" 1 "$([[ -e $scratch/new-clips ]]; echo $?)"
# Tried again and again while the holder saves (and backs up): never a way in between.
statuses=""
for _ in $(seq 8); do
  "${qdbtool[@]}" add-text "$held" x y >/dev/null 2>"$scratch/err"
  statuses+="$?"
done
check "the holder held the database throughout" 0 "$(kill -0 $holder_pid 2>/dev/null; echo $?)"
check "add-text refused all the while" 1 "$([[ $statuses =~ ^1+$ ]] && echo 1 || echo "$statuses")"
touch "$release"
wait $holder_pid
check "the holder went on saving undisturbed" 0 $?

printf 'not a database\r\n' >"$scratch/text.qdb"
"${qdbtool[@]}" list "$scratch/text.qdb" >/dev/null 2>"$scratch/err"
check "status for a text file" 1 $?
check_error "a text file" 'text\.qdb.*corrupted'

"${qdbtool[@]}" list "$scratch/missing.qdb" >/dev/null 2>"$scratch/err"
check "status for a missing database" 1 $?
check_error "a missing database" "missing\.qdb doesn't exist"

"${qdbtool[@]}" export "$db" "$scratch/x" --format rtf >/dev/null 2>&1
check "status for an unknown format" 2 $?
"${qdbtool[@]}" frobnicate >/dev/null 2>&1
check "status for a bad command line" 2 $?

# A multiple clipboard action: the database keeps the store's folder, the folder gets an index
# with the categories; a bad rule is refused before anything is written.
clips=$scratch/clips
"${qdbtool[@]}" add-multiclip "$scratch/clips.qdb" "$clips" --category 'Notes:types=text+html,count=5,duplicates' \
  --category 'Web:include=C:\web\browser.exe,exclude=C:\web\other.exe,manual' 2>"$scratch/err"
check "add-multiclip status" 0 $?
out=$("${qdbtool[@]}" list "$scratch/clips.qdb" 2>"$scratch/err")
check "add-multiclip adds the action" $'-\tMultiple Clipboard\t\tused 0' "$(tr -d '\r' <<<"$out")"
"${qdbtool[@]}" export "$scratch/clips.qdb" "$scratch/clips.xml" --format xml 2>"$scratch/err"
check "the action keeps the store folder" 1 "$(grep -cF "<MC_Filter StorePath=\"$clips\\\"" "$scratch/clips.xml")"
check "the store has an index" 0 "$([[ -s $clips/clipindex.dat ]]; echo $?)"
for option in 'Notes:colour=red' 'Notes:types=video' 'Notes:count=many' 'Notes:age=' ':count=1' 'Notes:include='; do
  "${qdbtool[@]}" add-multiclip "$scratch/refused.qdb" "$scratch/refused" --category "$option" >/dev/null 2>&1
  check "status for the category '$option'" 2 $?
done
check "a refused rule writes nothing" "" "$(ls "$scratch" | grep refused)"

((failures == 0)) && echo "qdbtool command line: all checks passed"
exit $((failures > 0))
