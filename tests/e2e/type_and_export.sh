#!/usr/bin/env bash
# Starts the real program on a virtual X display, types a reduction where an operator
# would click and type, adds the rows with Ctrl+Enter, exports, compares the written
# file with the expected bytes, and closes the program with its close button.
#
# usage: type_and_export.sh [--in-place] <program> <expected.xml>
# The program runs from a copy in a scratch folder, or with --in-place where it
# stands (as unpacked from its package), and writes its file beside itself.
set -euo pipefail
source "$(dirname "$0")/operator.sh"
trap e2e_cleanup EXIT

in_place=false
if [ "${1:-}" = --in-place ]; then
    in_place=true
    shift
fi
program=$1
expected=$2

if $in_place; then
    run=$program
else
    cp "$program" "$e2e_work/"
    run="$e2e_work/$(basename "$program")"
fi
output=$(dirname "$run")

start_display
start_program "$run"
type_reduction

click 912 316   # PNGButton4: export
name='Atualizado_Quillbrook_DadosReducaoZ_26072018DR0911BR000000275968_0123.xml'
for _ in $(seq 50); do
    [ -f "$output/$name" ] && break
    sleep 0.1
done
[ -f "$output/$name" ] || fail "no file written"
cmp "$output/$name" "$expected" || {
    diff <(tr '>' '\n' <"$output/$name") <(tr '>' '\n' <"$expected") >&2 || true
    fail "the written file differs"
}

click 915 19    # PNGButton1: close
status=0
wait "$app_pid" || status=$?
app_pid=
[ "$status" -eq 0 ] || fail "exit code $status"
echo "PASS: typed reduction exported and program closed with exit code 0"
