# Shell functions that drive the real program on a virtual X display as an operator
# would: click where a control stands and type. Sourced by the end-to-end test and
# by scripts/screenshot. Controls are found by name, in the map that E2E_CONTROLS
# (tests/e2e/controls.cpp) prints from the window's own layout.

e2e_work=$(mktemp -d)
xvfb_pid=
wm_pid=
app_pid=
# Where the window stands; clicks are given in its client area, in Qt's pixels,
# which are screen pixels times the scale factor the program runs with.
win_x=350
win_y=100
scale=1

e2e_cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$e2e_work"
}

fail() {
    echo "FAIL: $*" >&2
    [ -s "$e2e_work/program.log" ] && echo "the program said: $(cat "$e2e_work/program.log")" >&2
    exit 1
}

# The screen's size is E2E_SCREEN, 1600x1200 unless set.
start_display() {
    : >"$e2e_work/display"
    Xvfb -displayfd 3 -screen 0 "${E2E_SCREEN:-1600x1200}x24" -nolisten tcp -noreset 3>"$e2e_work/display" 2>"$e2e_work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 50); do
        [ -s "$e2e_work/display" ] && break
        sleep 0.1
    done
    [ -s "$e2e_work/display" ] || fail "Xvfb did not start"
    export DISPLAY=":$(cat "$e2e_work/display")"
}

# A real window manager, as on an operator's desktop. With E2E_TASKBAR set, it keeps
# that many pixels free at the bottom of the screen, where a taskbar stands: the free
# area it announces (_NET_WORKAREA, which Qt reads) leaves them out.
start_window_manager() {
    local config=()
    if [ -n "${E2E_TASKBAR:-}" ]; then
        # The first <bottom> of openbox's configuration is that of its margins.
        sed "0,/<bottom>0<\/bottom>/s//<bottom>$E2E_TASKBAR<\/bottom>/" /etc/xdg/openbox/rc.xml >"$e2e_work/rc.xml"
        config=(--config-file "$e2e_work/rc.xml")
    fi
    openbox --sm-disable "${config[@]}" >"$e2e_work/openbox.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 100); do
        if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
            [ -z "${E2E_TASKBAR:-}" ] && return
            local height=${E2E_SCREEN:-1600x1200}
            [ "$(free_area | cut -d, -f4)" = $((${height#*x} - E2E_TASKBAR)) ] && return
        fi
        sleep 0.1
    done
    fail "openbox did not start on $DISPLAY (free area: $(free_area)): $(cat "$e2e_work/openbox.log"); Xvfb $(kill -0 "$xvfb_pid" 2>/dev/null && echo running || echo gone): $(cat "$e2e_work/xvfb.log")"
}

# "x,y,w,h" of the screen's free area, as the window manager announces it.
free_area() { xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\).*/\1,\2,\3,\4/p'; }

# Ends the window manager and the display, so that another can start.
stop_display() {
    local pid
    for pid in "$wm_pid" "$xvfb_pid"; do
        if [ -n "$pid" ]; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    wm_pid=
    xvfb_pid=
}

# Starts the program (with the arguments given) and waits for its window. The language is that of an operator
# in Brazil unless E2E_LANG names another (C: no language set at all).
start_program() {
    local lang=${E2E_LANG:-pt_BR.UTF-8}
    env -u LANGUAGE -u LC_ALL -u LC_NUMERIC -u LC_TIME -u LC_MESSAGES -u LC_CTYPE \
        LANG="$lang" QT_QPA_PLATFORM=xcb "$@" 2>"$e2e_work/program.log" &
    app_pid=$!
    win_x=350
    win_y=100
    xdotool search --sync --onlyvisible --name '^Gera XML Redu' >/dev/null || fail "no window"
    sleep 0.5
    # A fiscal memory file named to the program shows the grid of reductions.
    if [ -f "${2:-}" ]; then load_controls "$2"; else load_controls; fi
}

# The program's main window; its message boxes carry the same title.
main_window() { xdotool search --onlyvisible --name '^Gera XML Redu' | head -1; }
visible_windows() { xdotool search --onlyvisible --name '^Gera XML Redu' | wc -l; }

# "x,y" of a window's top-left corner on the screen, and "WxH" of its size.
window_size() { xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: \([0-9]*x[0-9]*\).*/\1/p'; }
window_position() { xdotool getwindowgeometry "$1" | sed -n 's/.*Position: \([0-9-]*,[0-9-]*\).*/\1/p'; }

# Waits until the main window has a size ("WxH"); fails with what it has otherwise.
wait_for_window_size() {
    for _ in $(seq 30); do
        [ "$(window_size "$(main_window)")" = "$1" ] && return
        sleep 0.1
    done
    fail "$2: window of $(window_size "$(main_window)"), not $1"
}

# Presses on the title bar's own surface (its middle, between the title and the
# close button) and drags by (dx, dy) in two steps.
drag_title_bar() {
    local x y
    # shellcheck disable=SC2046 # point_of gives two words
    read -r x y <<<"$(on_screen $(point_of Panel1))"
    xdotool mousemove $x $y sleep 0.2 mousedown 1 sleep 0.3 \
        mousemove $((x + $1 / 2)) $((y + $2 / 2)) sleep 0.2 \
        mousemove $((x + $1)) $((y + $2)) sleep 0.3 mouseup 1
    sleep 0.5
    win_x=$((win_x + $1))
    win_y=$((win_y + $2))
}

# With E2E_SHOTS naming a folder, saves a screenshot there under the name given.
shot() {
    if [ -n "${E2E_SHOTS:-}" ]; then
        import -window root "$E2E_SHOTS/$1.png"
    fi
}

# Waits until the program has exited and checks its exit code.
expect_exit_code() {
    for _ in $(seq 100); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$app_pid" 2>/dev/null && fail "the program did not end"
    local status=0
    wait "$app_pid" || status=$?
    app_pid=
    [ "$status" -eq "$1" ] || fail "exit code $status"
}

# Waits for the export's file.
wait_for_file() {
    for _ in $(seq 50); do
        [ -f "$1" ] && return
        sleep 0.1
    done
    fail "no file written: $1"
}

# "x y" on the screen of a point of the window's client area.
on_screen() { awk -v s="$scale" -v wx="$win_x" -v wy="$win_y" -v x="$1" -v y="$2" 'BEGIN { printf "%d %d", wx + x * s + 0.5, wy + y * s + 0.5 }'; }

# The map of the window's controls; given a fiscal memory file, of the window that
# its import enlarged.
load_controls() {
    [ -n "${E2E_CONTROLS:-}" ] || fail "E2E_CONTROLS names no map of the controls"
    env -u DISPLAY QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=1 "$E2E_CONTROLS" "$@" >"$e2e_work/controls" \
        2>"$e2e_work/controls.log" || fail "no map of the controls: $(cat "$e2e_work/controls.log")"
}

# The window's height in Qt's pixels, from which the bottom bar is placed.
client_height() {
    local size
    size=$(window_size "$(main_window)")
    awk -v h="${size#*x}" -v s="$scale" 'BEGIN { printf "%d", h / s + 0.5 }'
}

# "left top width height" in the client area of a control, or of "<grid>:<column>"
# (the column's title) and "<grid>:row" (its height).
control_at() {
    local found left top width height edge
    found=$(awk -v n="$1" '$1 == n { print $2, $3, $4, $5, $6 }' "$e2e_work/controls")
    [ -n "$found" ] || fail "no control $1 in the map"
    read -r left top width height edge <<<"$found"
    [ "$edge" = bottom ] && top=$((top + $(client_height)))
    echo "$left $top $width $height"
}

# "x y" in the client area of a point of a control: its centre, or dx and dy from its
# left and top edges (negative: from its right and bottom edges).
point_of() {
    local left top width height x y
    read -r left top width height <<<"$(control_at "$1")"
    x=$((left + width / 2))
    y=$((top + height / 2))
    if [ -n "${2:-}" ]; then
        if [ "$2" -lt 0 ]; then x=$((left + width + $2)); else x=$((left + $2)); fi
    fi
    if [ -n "${3:-}" ]; then
        if [ "$3" -lt 0 ]; then y=$((top + height + $3)); else y=$((top + $3)); fi
    fi
    echo "$x $y"
}

# "x y" in the client area of the middle of a grid's cell: cell_of <grid> <row> <column>,
# both from 0.
cell_of() {
    local left top width height row
    read -r left top width height <<<"$(control_at "$1:$3")"
    read -r _ _ _ row <<<"$(control_at "$1:row")"
    echo "$((left + width / 2)) $((top + height + $2 * row + row / 2))"
}

# "x,y" on the screen of a control's bottom-left corner, where its pop-up opens.
below() {
    local left top width height
    read -r left top width height <<<"$(control_at "$1")"
    on_screen "$left" "$((top + height))" | tr ' ' ,
}

# shellcheck disable=SC2046 # on_screen, point_of and cell_of give two words
click() {
    [ -n "${2:-}" ] || fail "no point to click"
    xdotool mousemove $(on_screen "$1" "$2") click 1
    sleep 0.15
}
# Clicks a control by name: its centre, or a point of it as point_of takes one.
# shellcheck disable=SC2046
click_on() { click $(point_of "$@"); }
# shellcheck disable=SC2046
click_cell() { click $(cell_of "$@"); }
type_text() { xdotool type --delay 30 "$1"; sleep 0.1; }
key() { xdotool key --delay 50 "$@"; sleep 0.1; }

type_header() {
    click_on Cb_Marca;         type_text 'Daruma'   # completes and fills the models
    click_on Cb_Modelo;        type_text 'MACH '
    click_on ed_codUser;       type_text '1'
    click_on ed_Cro;           type_text '3'
    click_on ed_Crz;           type_text '0123'
    click_on medt_HoraEmissao; key Home; type_text '140500'
    click_on ed_gtFinal;       type_text '1234567,89'
    click_on ed_cooInicial;    type_text '004400'
    click_on ed_CooFinal;      type_text '004521'
    click_on ed_nFabricacao;   type_text 'DR0911BR000000275968'
    click_on ed_nECF;          type_text '001'
}

# add_row <downs in the category list> <rate, or empty> <value>: adds with Ctrl+Enter.
add_row() {
    click_on ed_valor; key ctrl+a; type_text "$3"
    click_on Cb_TotParcial # opens its list
    key Escape Home
    for _ in $(seq "$1"); do key Down; done
    if [ -n "$2" ]; then
        click_on ed_aliq; key ctrl+a; type_text "$2" # enabled for a taxed category
    fi
    click_on ed_valor
    key ctrl+Return
}

# Desconto ICMS 5, OPNF 50, Tributado ICMS 100 at 18,00: listed newest first.
type_reduction() {
    type_header
    add_row 5 '' '5'
    add_row 14 '' '50'
    add_row 0 '18,00' '100'
}
