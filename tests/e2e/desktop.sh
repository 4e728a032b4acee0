#!/usr/bin/env bash
# The program on a desktop with a real window manager (openbox on a virtual X
# display), driven with xdotool as an operator drives it:
#  - in several starts, the window stands at 350,100 and the brand list and the
#    date picker's calendar open directly below their boxes;
#  - two drags of the title bar by (+20, +10) move the window to 370,110, 390,120;
#    a right click on the title bar followed by a mouse move leaves it where it is;
#  - Ctrl+Enter while the brand list, the category list or the calendar is open
#    adds one row each time;
#  - Ctrl+Enter while the box being left holds a text the reformat refuses shows one
#    error box and adds one row;
#  - a value typed into a cell of the list and followed by a click on export is
#    the value the file carries;
#  - a receipt typed by real keys from box to box with Tab, its dates with their
#    "/" separators, is exported with every value in its own element;
#  - a fiscal memory file named to the program opens in the window enlarged to
#    show its reductions; one
#    that cannot be read shows its error and the window as it starts.
#
# usage: desktop.sh <program> <fiscal memory file> <expected.xml of the typed reduction>
set -euo pipefail
source "$(dirname "$0")/operator.sh"
trap e2e_cleanup EXIT

cp "$1" "$e2e_work/"
program="$e2e_work/$(basename "$1")"
name='Atualizado_Quillbrook_DadosReducaoZ_26072018DR0911BR000000275968_0123.xml'

start_display
start_window_manager

# The first window of the program's own that is not the main window: a pop-up.
popup_position() {
    local main=$1
    for _ in $(seq 20); do
        local found
        found=$(xwininfo -root -children | awk -v main="$main" '
            /"Gera XML Redu/ && $0 !~ /1x1\+/ && $1 != main {
                for (i = 1; i <= NF; i++)
                    if ($i ~ /^[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+$/) { split($i, g, "+"); print g[2] "," g[3]; exit }
            }')
        [ -n "$found" ] && { echo "$found"; return; }
        sleep 0.1
    done
    echo none
}

# Checks that a pop-up's top-left corner is at a control's bottom-left corner or
# one pixel above (Qt lets a drop-down overlap the last pixel row of its box).
expect_popup_below() {
    local what=$1 position=$2 x y
    IFS=, read -r x y <<<"$(below "$3")"
    [ "$position" = "$x,$y" ] || [ "$position" = "$x,$((y - 1))" ] ||
        fail "$what opened at $position, not below its box at $x,$y"
}

for start in 1 2 3; do
    start_program "$program"
    main=$(main_window)
    [ "$(window_position "$main")" = "350,100" ] || fail "start $start: window at $(window_position "$main")"
    main_hex=$(printf '0x%x' "$main")

    click_on Cb_Marca -8 # its arrow
    expect_popup_below "start $start: the brand list" "$(popup_position "$main_hex")" Cb_Marca
    key Escape
    click_on DateTimePicker1 -8 # its arrow
    expect_popup_below "start $start: the calendar" "$(popup_position "$main_hex")" DateTimePicker1
    key Escape
    sleep 0.2

    if [ "$start" = 3 ]; then
        drag_title_bar 20 10
        [ "$(window_position "$main")" = "370,110" ] || fail "first drag: window at $(window_position "$main")"
        drag_title_bar 20 10
        [ "$(window_position "$main")" = "390,120" ] || fail "second drag: window at $(window_position "$main")"
        read -r x y <<<"$(on_screen $(point_of Panel1))"
        xdotool mousemove "$x" "$y" sleep 0.2 click 3 sleep 0.3 \
            mousemove $((x + 50)) $((y + 40)) sleep 0.3 mousemove $((x + 100)) $((y + 70))
        sleep 0.5
        [ "$(window_position "$main")" = "390,120" ] || fail "a right click moved the window to $(window_position "$main")"
    fi
    click_on PNGButton1 # close
    expect_exit_code 0
done
echo "PASS: three starts placed the window and its pop-ups; two drags moved it, a right click did not"

# Ctrl+Enter adds a row wherever the focus is, also inside a list or the calendar,
# which are windows of their own: Isento ICMS 5, then twice 0,00.
start_program "$program"
main_hex=$(printf '0x%x' "$(main_window)")
click_on ed_valor; key ctrl+a; type_text '5'
click_on Cb_TotParcial; key Escape Home Down Down # Isento ICMS
for popup in "Cb_Marca the brand list" "Cb_TotParcial the category list" "DateTimePicker1 the calendar"; do
    read -r control what <<<"$popup"
    click_on "$control" -8 # its arrow
    [ "$(popup_position "$main_hex")" != none ] || fail "$what did not open"
    key ctrl+Return
    sleep 0.3
    [ "$(popup_position "$main_hex")" = none ] || key Escape
done
type_header
click_on PNGButton4 # export
wait_for_file "$e2e_work/$name"
document=$(cat "$e2e_work/$name")
[ "$(grep -o '<Tipo>IcmsIsento1</Tipo>' <<<"$document" | wc -l)" -eq 3 ] || fail "not three rows in: $document"
grep -q '<VendaBruta>5</VendaBruta>' <<<"$document" || fail "the rows do not sum to 5 in: $document"
rm "$e2e_work/$name"
click_on PNGButton1 # close
expect_exit_code 0
echo "PASS: Ctrl+Enter added one row each with the brand list, the category list and the calendar open"

start_program "$program"
type_header

# Isento ICMS 5, then Ctrl+Enter in Gt Final holding a text that is no number.
click_on ed_valor; key ctrl+a; type_text '5'
click_on Cb_TotParcial; key Escape Home Down Down # Isento ICMS
click_on ed_gtFinal; key ctrl+a; type_text 'abc'
key ctrl+Return
for _ in $(seq 30); do
    [ "$(visible_windows)" -ge 2 ] && break
    sleep 0.1
done
[ "$(visible_windows)" -eq 2 ] || fail "expected one error box, saw $(($(visible_windows) - 1))"
key Return          # closes the box
sleep 1
[ "$(visible_windows)" -eq 1 ] || fail "a second error box followed the first"
click_on ed_gtFinal; key ctrl+a; type_text '1234567,89' # corrected

# The value of the list's one row, typed into its cell and left open.
click_cell DBGrid1 0 2; type_text '7,5'
click_on PNGButton4 # export
wait_for_file "$e2e_work/$name"
document=$(cat "$e2e_work/$name")
rm "$e2e_work/$name"
[ "$(grep -o '<Totalizadores>' <<<"$document" | wc -l)" -eq 1 ] || fail "not one row in: $document"
grep -q '<Tipo>IcmsIsento1</Tipo><Valor>7.5</Valor>' <<<"$document" || fail "the edited value is not in: $document"

click_on PNGButton1 # close
expect_exit_code 0
echo "PASS: one key press, one row and one box; the edited cell was exported"

# The receipt as an operator reads it off the printed reduction, typed by real keys
# from box to box with Tab (the locked Venda Bruta is passed over), the dates with
# their "/" separators.
start_program "$program"
click_on Cb_Marca
for value in 'Daruma' 'MACH ' '1' '15/12/2026' '3' '0123' '15/12/2026' 'HOME140500' '1234567,89' '004400' \
    '004521' 'DR0911BR000000275968' '001'; do
    if [ "${value#HOME}" != "$value" ]; then
        key Home
        value=${value#HOME}
    fi
    type_text "$value"
    key Tab
done
add_row 5 '' '5'
add_row 14 '' '50'
add_row 0 '18,00' '100'
key ctrl+s
typed="$e2e_work/${name/26072018/15122026}"
wait_for_file "$typed"
cmp "$typed" <(sed 's/2018-07-26/2026-12-15/g' "$3") || {
    diff <(tr '>' '\n' <"$typed") <(sed 's/2018-07-26/2026-12-15/g' "$3" | tr '>' '\n') >&2 || true
    fail "the receipt typed from box to box differs"
}
click_on PNGButton1 # close
expect_exit_code 0
echo "PASS: a receipt typed from box to box with its dates' separators was exported value by value"

start_program "$program" "$2"
wait_for_window_size 931x742 "a file named to the program"
click_on PNGButton1 # close
expect_exit_code 0

start_program "$program" "$e2e_work/nenhum-arquivo.txt"
for _ in $(seq 30); do
    [ "$(visible_windows)" -ge 2 ] && break
    sleep 0.1
done
[ "$(visible_windows)" -eq 2 ] || fail "no error box for a file that cannot be read"
key Return
sleep 0.3
[ "$(window_size "$(main_window)")" = "931x337" ] || fail "after a failed import: window of $(window_size "$(main_window)")"
click_on PNGButton1
expect_exit_code 0
echo "PASS: a file named to the program opens in the enlarged window; a file that cannot be read is told"
