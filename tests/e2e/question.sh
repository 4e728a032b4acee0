#!/usr/bin/env bash
# The question a choice asks before it drops a correction, on a desktop with openbox,
# with a fiscal memory file of two reductions (the first row CRZ 124, the second
# CRZ 123) named to the program. The Cro of the reduction the boxes hold is
# corrected, and the reduction of another row is chosen by a click, Down, Ctrl+End,
# Ctrl+Home, or a key rollover (Down pressed, Tab pressed, Down released); the
# question is answered Sim (the other reduction taken), Não or Escape (the
# correction kept, and the marker back on its reduction: the key that moved it
# moves it again, and asks again). Ctrl+S then writes the reduction the boxes hold.
# Without a correction, a rollover chooses the row it moved to and asks nothing.
# With E2E_SHOTS naming a folder, a screenshot of the question is saved there.
#
# usage: question.sh <program> <fiscal memory file of two reductions>
set -euo pipefail
source "$(dirname "$0")/operator.sh"
trap e2e_cleanup EXIT

cp "$1" "$e2e_work/"
program="$e2e_work/$(basename "$1")"
written() { echo "$e2e_work/Atualizado_Quillbrook_DadosReducaoZ_$1QB0911BR000000275968_000$2.xml"; }
declare -A file_of=([124]="$(written 27072018 124)" [123]="$(written 26072018 123)")
declare -A row_of=([124]=0 [123]=1)

question_open() { [ "$(visible_windows)" -ge 2 ]; }
wait_for_question() {
    for _ in $(seq 40); do
        question_open && return
        sleep 0.1
    done
    fail "$1: no question"
}
wait_for_no_question() {
    for _ in $(seq 40); do
        question_open || return 0
        sleep 0.1
    done
    fail "$1: the question did not close"
}

# Answers the open question: Não has the focus, Tab goes to Sim; Sim is clicked
# where a Tab may have moved the focus (a rollover).
answer() {
    case $1 in
    Sim) key Tab Return ;;
    Não) key Return ;;
    Escape) key Escape ;;
    click-Sim)
        local box x y w h
        box=$(xdotool search --onlyvisible --name '^Gera XML Redu' | grep -v "^$(main_window)\$" | head -1)
        read -r x y w h <<<"$(xwininfo -id "$box" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
            /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }')"
        # Sim stands left of Não at the bottom right of the box.
        xdotool mousemove $((x + w - 137)) $((y + h - 23)) click 1
        ;;
    esac
    wait_for_no_question "$2"
}

# The focus into the list of reductions without a click, which would choose.
focus_list() {
    click_on Cb_Marca
    key shift+Tab
}

# move <how> <from row>: moves the current row away from a row.
move() {
    case $1 in
    click) click_cell DBGrid2 $((1 - $2)) 2 ;;
    Down | Up | ctrl+End | ctrl+Home)
        focus_list
        key "$1"
        ;;
    rollover)
        focus_list
        xdotool keydown Down keydown Tab keyup Down keyup Tab
        ;;
    esac
}

# The Ctrl+S of the reduction the boxes hold, with its Cro: checked and removed.
expect_export() {
    local what=$1 crz=$2 cro=$3
    key ctrl+s
    wait_for_file "${file_of[$crz]}"
    grep -q "<Crz>000$crz</Crz>" "${file_of[$crz]}" && grep -q "<Cro>$cro</Cro>" "${file_of[$crz]}" ||
        fail "$what: not CRZ $crz with Cro $cro: $(cat "${file_of[$crz]}")"
    rm "${file_of[$crz]}"
}

start_display
start_window_manager
start_program "$program" "$2"
wait_for_window_size 931x742 "the import did not enlarge the window"

click_cell DBGrid2 0 0 # CRZ 124, nothing typed: no question
sleep 0.3
question_open && fail "the first choice asked"
click_on ed_gtFinal; key ctrl+a; type_text '2000000'
click_on ed_nECF; key ctrl+a; type_text '001'
held=124

shots=0
n=0
# how, the reduction chosen from, the one the move goes to, the key that moves back
# The Tab of a rollover may reach the question, and move its focus to Sim: it is
# answered by Escape, or Sim clicked.
for scenario in "click 124 123" "Down 124 123" "ctrl+End 124 123" "ctrl+Home 123 124" "rollover 124 123"; do
    read -r how from to <<<"$scenario"
    replies="Não Escape Sim"
    [ "$how" = rollover ] && replies="Escape click-Sim"
    for reply in $replies; do
        what="$how, $reply"
        if [ "$held" != "$from" ]; then # back to the reduction to correct, which asks nothing
            click_cell DBGrid2 "${row_of[$from]}" 0
            sleep 0.3
            question_open && fail "$what: a choice without a correction asked"
            held=$from
        fi
        n=$((n + 1))
        click_on ed_Cro; key ctrl+a; type_text "7$n"
        move "$how" "${row_of[$from]}"
        wait_for_question "$what"
        if [ "$shots" = 0 ]; then
            shot question
            shots=1
        fi
        answer "$reply" "$what"
        if [ "$reply" != Sim ] && [ "$reply" != click-Sim ]; then
            # The marker is back on the corrected reduction: the same move asks again.
            if [ "$how" != rollover ]; then
                move "$how" "${row_of[$from]}"
                wait_for_question "$what, again"
                answer Escape "$what, again"
            fi
            expect_export "$what" "$from" "7$n"
        else
            expect_export "$what" "$to" 000003
            held=$to
        fi
        echo "PASS: $what"
    done
done

# Without a correction a rollover chooses the row Down went to, and the marker
# stands there: Up goes back and chooses the first row again.
[ "$held" = 123 ] || { click_cell DBGrid2 1 0; held=123; }
click_cell DBGrid2 0 0
sleep 0.3
move rollover 0
sleep 0.5
question_open && fail "a rollover without a correction asked"
expect_export "a rollover without a correction" 123 000003
focus_list
key Up
sleep 0.3
question_open && fail "Up without a correction asked"
expect_export "Up after the rollover" 124 000003
echo "PASS: a rollover without a correction chose the row it moved to, and the marker stood there"

click_on PNGButton1 # close
expect_exit_code 0
