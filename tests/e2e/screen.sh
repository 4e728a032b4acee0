#!/usr/bin/env bash
# The window on the screens of shops and offices, under openbox with a taskbar that
# keeps 40 pixels at 100 % free at the bottom and grows with the scale, as the
# system's does: 1024 x 768, 1366 x 768 and 1920 x 1080, each at 100 %, 125 % and
# 150 % (QT_SCALE_FACTOR). At start, and once a fiscal memory file named to the
# program has enlarged it, the whole window lies inside the free area above the
# taskbar, at 350,100 where it fits there. The first imported reduction, completed
# and exported with a click on the disk button at the bottom right, gives the
# expected file. With E2E_SHOTS naming a folder, a screenshot of each state is saved
# there.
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

# Takes the window's place and size (win_x, win_y, win_w, win_h, in screen pixels)
# and checks that it lies inside the free area.
expect_inside() {
    local main
    main=$(main_window)
    IFS=, read -r win_x win_y <<<"$(window_position "$main")"
    IFS=x read -r win_w win_h <<<"$(window_size "$main")"
    [ "$win_x" -ge "$free_x" ] && [ "$win_y" -ge "$free_y" ] && [ $((win_x + win_w)) -le $((free_x + free_w)) ] &&
        [ $((win_y + win_h)) -le $((free_y + free_h)) ] ||
        fail "$1: a window of ${win_w}x${win_h} at $win_x,$win_y crosses the edge of the free area" \
            "${free_w}x${free_h} at $free_x,$free_y"
}

for size in 1024x768 1366x768 1920x1080; do
    for factor in 1 1.25 1.5; do
        what="$size at $factor"
        export E2E_SCREEN=$size QT_SCALE_FACTOR=$factor
        E2E_TASKBAR=$(awk -v f="$factor" 'BEGIN { printf "%d", 40 * f + 0.5 }')
        export E2E_TASKBAR
        start_display
        start_window_manager
        IFS=, read -r free_x free_y free_w free_h <<<"$(free_area)"

        start_program "$program"
        expect_inside "$what, at start"
        # The scale the window is shown at, which clicks follow: the screen's, or a
        # smaller one where the window would not fit at the screen's.
        scale=$(awk -v w="$win_w" 'BEGIN { printf "%.2f", w / 931 }')
        if [ "$scale" = 1.00 ] && [ $((350 + 931)) -le "$free_w" ]; then
            [ "$win_x,$win_y" = "350,100" ] || fail "$what, at start: window at $win_x,$win_y, not 350,100"
        fi
        start_w=$win_w
        start_h=$win_h
        shot "$size-$factor-start"
        click_on PNGButton1 # close
        expect_exit_code 0

        start_program "$program" "$memory"
        for _ in $(seq 30); do
            [ "$(window_size "$(main_window)")" != "${start_w}x${start_h}" ] && break
            sleep 0.1
        done
        sleep 0.5
        expect_inside "$what, enlarged by the import"
        [ "$win_h" -gt "$start_h" ] || fail "$what: the import did not enlarge the window"

        click_cell DBGrid2 0 0 # the first reduction
        click_on ed_gtFinal; key ctrl+a; type_text '1234567,89'
        click_on ed_nECF; key ctrl+a; type_text '001'
        click_on PNGButton4 # in the bottom bar
        wait_for_file "$e2e_work/$name"
        cmp "$e2e_work/$name" "$expected" || fail "$what: the written file differs"
        sleep 0.3
        shot "$size-$factor-import"
        rm "$e2e_work/$name"
        click_on PNGButton1
        expect_exit_code 0
        echo "PASS: $what: the window (${start_w}x${start_h}, then ${win_w}x${win_h} at $win_x,$win_y after the import," \
            "at scale $scale) lies inside the free area ${free_w}x${free_h}; its disk button exported"
        stop_display
    done
done
