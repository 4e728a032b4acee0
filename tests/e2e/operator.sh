# Shell functions that drive the real program on a virtual X display as an operator
# would: click where a control stands and type. Sourced by the end-to-end test and
# by scripts/screenshot.

e2e_work=$(mktemp -d)
xvfb_pid=
app_pid=

e2e_cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$e2e_work"
}

fail() {
    echo "FAIL: $*" >&2
    [ -s "$e2e_work/program.log" ] && echo "the program said: $(cat "$e2e_work/program.log")" >&2
    exit 1
}

start_display() {
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$e2e_work/display" 2>/dev/null &
    xvfb_pid=$!
    for _ in $(seq 50); do
        [ -s "$e2e_work/display" ] && break
        sleep 0.1
    done
    [ -s "$e2e_work/display" ] || fail "Xvfb did not start"
    export DISPLAY=":$(cat "$e2e_work/display")"
}

# Starts the program as an operator in Brazil would and waits for its window.
start_program() {
    LANG=pt_BR.UTF-8 LC_ALL=pt_BR.UTF-8 QT_QPA_PLATFORM=xcb "$1" 2>"$e2e_work/program.log" &
    app_pid=$!
    xdotool search --sync --onlyvisible --name '^Gera XML Redu' >/dev/null || fail "no window"
    sleep 0.5
}

# The window stands at left 350, top 100; controls are placed in its client area.
click() { xdotool mousemove $((350 + $1)) $((100 + $2)) click 1; sleep 0.15; }
type_text() { xdotool type --delay 30 "$1"; sleep 0.1; }
key() { xdotool key --delay 50 "$@"; sleep 0.1; }

type_header() {
    click 150 69;  type_text 'Daruma'                # Cb_Marca: completes and fills the models
    click 340 71;  type_text 'MACH '                 # Cb_Modelo
    click 528 68;  type_text '1'                     # ed_codUser
    click 340 103; type_text '3'                     # ed_Cro
    click 528 102; type_text '0123'                  # ed_Crz
    click 340 137; key Home; type_text '140500'      # medt_HoraEmissao
    click 150 169; type_text '1234567,89'            # ed_gtFinal
    click 340 170; type_text '004400'                # ed_cooInicial
    click 528 170; type_text '004521'                # ed_CooFinal
    click 150 203; type_text 'DR0911BR000000275968'  # ed_nFabricacao
    click 340 203; type_text '001'                   # ed_nECF
}

# add_row <downs in the category list> <rate, or empty> <value>: adds with Ctrl+Enter.
add_row() {
    click 528 235; key ctrl+a; type_text "$3"        # ed_valor
    click 150 236                                    # Cb_TotParcial opens its list
    key Escape Home
    for _ in $(seq "$1"); do key Down; done
    if [ -n "$2" ]; then
        click 390 236; key ctrl+a; type_text "$2"    # ed_aliq, enabled for a taxed category
    fi
    click 528 235
    key ctrl+Return
}

# Desconto ICMS 5, OPNF 50, Tributado ICMS 100 at 18,00: listed newest first.
type_reduction() {
    type_header
    add_row 5 '' '5'
    add_row 14 '' '50'
    add_row 0 '18,00' '100'
}
