#!/usr/bin/env bash
# Starts the real program on a virtual X display without a window manager, types a
# reduction where an operator would click and type, adds the rows with Ctrl+Enter,
# exports, compares the written file with the expected bytes, drags the window by
# its title bar (moved by the program itself, as no window manager will), and closes
# the program with its close button. E2E_LANG sets the language it runs in.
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

click_on PNGButton4 # export
name='Atualizado_Quillbrook_DadosReducaoZ_26072018DR0911BR000000275968_0123.xml'
wait_for_file "$output/$name"
cmp "$output/$name" "$expected" || {
    diff <(tr '>' '\n' <"$output/$name") <(tr '>' '\n' <"$expected") >&2 || true
    fail "the written file differs"
}

drag_title_bar 20 10
[ "$(window_position "$(main_window)")" = "370,110" ] || fail "dragged to $(window_position "$(main_window)")"

click_on PNGButton1 # close
expect_exit_code 0
echo "PASS: typed reduction exported (LANG=${E2E_LANG:-pt_BR.UTF-8}), window dragged, program closed with exit code 0"
