#!/usr/bin/env bash
# Starts the real program on a virtual X display, types a reduction where an operator
# would click and type, adds the rows with Ctrl+Enter, exports, compares the written
# file with the expected bytes, and closes the program with its close button.
#
# usage: type_and_export.sh [--in-place] <program> <expected.xml>
# The program runs from a copy in a scratch folder, or with --in-place where it
# stands (as unpacked from its package), and writes its file beside itself.
set -euo pipefail

in_place=false
if [ "${1:-}" = --in-place ]; then
    in_place=true
    shift
fi
program=$1
expected=$2
work=$(mktemp -d)
xvfb_pid=
app_pid=

cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    if [ -n "${DISPLAY:-}" ] && command -v xwd >/dev/null; then
        xwd -root -silent >"$work/screen.xwd" 2>/dev/null && echo "screen kept in $work/screen.xwd" >&2
    fi
    exit 1
}

if $in_place; then
    run="$program"
else
    cp "$program" "$work/"
    run="$work/$(basename "$program")"
fi
output=$(dirname "$run")

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"

LANG=pt_BR.UTF-8 LC_ALL=pt_BR.UTF-8 QT_QPA_PLATFORM=xcb "$run" 2>"$work/program.log" &
app_pid=$!
xdotool search --sync --onlyvisible --name '^Gera XML Redu' >/dev/null || fail "no window"
sleep 0.5

# The window stands at left 350, top 100; controls are placed in its client area.
click() { xdotool mousemove $((350 + $1)) $((100 + $2)) click 1; sleep 0.15; }
type_text() { xdotool type --delay 30 "$1"; sleep 0.1; }
key() { xdotool key --delay 50 "$@"; sleep 0.1; }

# Header
click 150 69;  type_text 'Daruma'        # Cb_Marca: completes and fills the models
click 340 71;  type_text 'MACH '         # Cb_Modelo
click 528 68;  type_text '1'             # ed_codUser
click 340 103; type_text '3'             # ed_Cro
click 528 102; type_text '0123'          # ed_Crz
click 340 137; key Home; type_text '140500'       # medt_HoraEmissao
click 150 169; type_text '1234567,89'    # ed_gtFinal
click 340 170; type_text '004400'        # ed_cooInicial
click 528 170; type_text '004521'        # ed_CooFinal
click 150 203; type_text 'DR0911BR000000275968'   # ed_nFabricacao
click 340 203; type_text '001'           # ed_nECF

# Rows, each added with Ctrl+Enter: Desconto ICMS 5, OPNF 50, Tributado ICMS 100 at 18,00
add_row() { # <downs in the category list> <rate or empty> <value>
    key Tab  # from ed_nECF, or from wherever the last add left the focus, into the category box
    click 528 235; key ctrl+a; type_text "$3"      # ed_valor
    click 150 236                                   # Cb_TotParcial opens its list
    key Escape
    key Home
    for _ in $(seq "$1"); do key Down; done
    if [ -n "$2" ]; then
        click 390 236; key ctrl+a; type_text "$2"  # ed_aliq, enabled for the taxed category
    fi
    click 528 235
    key ctrl+Return
}
add_row 5 '' '5'
add_row 14 '' '50'
add_row 0 '18,00' '100'

click 912 316   # PNGButton4: export
name='Atualizado_Quillbrook_DadosReducaoZ_26072018DR0911BR000000275968_0123.xml'
for _ in $(seq 50); do
    [ -f "$output/$name" ] && break
    sleep 0.1
done
[ -f "$output/$name" ] || fail "no file written; program said: $(cat "$work/program.log")"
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
