#!/usr/bin/env bash
# The window on a shop's screen of 1366 x 768 with openbox, at scale factor 1 and
# 1.25 (QT_SCALE_FACTOR): at start, and once a fiscal memory file named to the
# program has enlarged it, the whole window lies inside the screen (at 350,100 where
# it fits). The first imported reduction, completed and exported with a click on the
# disk button at the bottom right, gives the expected file. With E2E_SHOTS naming a
# folder, a screenshot of each state is saved there.
#
# usage: screen.sh <program> <fiscal memory file> <expected.xml>
set -euo pipefail
source "$(dirname "$0")/operator.sh"
trap e2e_cleanup EXIT

cp "$1" "$e2e_work/"
program="$e2e_work/$(basename "$1")"
memory=$2
expected=$3
name='Atualizado_Quillbrook_DadosReducaoZ_27072018QB0911BR000000275968_000124.xml'
screen_w=1366
screen_h=768
export E2E_SCREEN="${screen_w}x${screen_h}"

start_display
start_window_manager

# Takes the window's place and size (win_x, win_y, win_w, win_h, in screen pixels)
# and checks that it lies inside the screen.
expect_inside() {
    local main
    main=$(main_window)
    IFS=, read -r win_x win_y <<<"$(window_position "$main")"
    IFS=x read -r win_w win_h <<<"$(window_size "$main")"
    [ "$win_x" -ge 0 ] && [ "$win_y" -ge 0 ] && [ $((win_x + win_w)) -le $screen_w ] &&
        [ $((win_y + win_h)) -le $screen_h ] ||
        fail "$1: a window of ${win_w}x${win_h} at $win_x,$win_y crosses the edge of the screen"
}

shot() {
    if [ -n "${E2E_SHOTS:-}" ]; then
        import -window root "$E2E_SHOTS/$1.png"
    fi
}

for scale in 1 1.25; do
    export QT_SCALE_FACTOR=$scale
    start_program "$program"
    expect_inside "scale $scale, at start"
    if [ "$scale" = 1 ]; then
        [ "$win_x,$win_y" = "350,100" ] || fail "at start: window at $win_x,$win_y, not 350,100"
    fi
    start_h=$win_h
    shot "scale-$scale-start"
    click 915 19        # PNGButton1: close
    expect_exit_code 0

    start_program "$program" "$memory"
    for _ in $(seq 30); do
        [ "$(window_size "$(main_window)")" != "${win_w}x${start_h}" ] && break
        sleep 0.1
    done
    sleep 0.5
    expect_inside "scale $scale, enlarged by the import"
    [ "$win_h" -gt "$start_h" ] || fail "the import did not enlarge the window"
    height=$(awk -v h="$win_h" -v s="$scale" 'BEGIN { printf "%d", h / s + 0.5 }')

    click 150 355                                       # DBGrid2: the first reduction
    click 150 169; key ctrl+a; type_text '1234567,89'   # ed_gtFinal
    click 340 203; key ctrl+a; type_text '001'          # ed_nECF
    click 912 $((height - 21))                          # PNGButton4, in the bottom bar
    wait_for_file "$e2e_work/$name"
    cmp "$e2e_work/$name" "$expected" || fail "scale $scale: the written file differs"
    sleep 0.3
    shot "scale-$scale-import"
    rm "$e2e_work/$name"
    click 915 19
    expect_exit_code 0
    echo "PASS: scale $scale: the window (${win_w}x${win_h} at $win_x,$win_y after the import) lies inside the screen; its disk button exported"
done
