#!/usr/bin/env bash
# The question before writing a day cut short, on a desktop with openbox, where a
# modal box takes the focus from the window and gives it back: the program named a
# fiscal memory file whose CRZ 700 recorded 300,00 of gross sales and kept
# totalizers of 200,00 only.
#  - the export of that day asks, in a box of its own; Enter answers Não, the
#    default, and nothing is written;
#  - the keys go back to the box they were typed into, and the export asks again;
#    Alt+S answers Sim, and the file is written with the totalizers' sum;
#  - the next day of the file, whole, is written without a question.
# With E2E_SHOTS naming a folder, a screenshot of the question is saved there.
#
# usage: divergence.sh <program> <fiscal memory file with CRZ 700 cut and 701 whole>
set -euo pipefail
source "$(dirname "$0")/operator.sh"
trap e2e_cleanup EXIT

cp "$1" "$e2e_work/"
program="$e2e_work/$(basename "$1")"
crz700="$e2e_work/Atualizado_Quillbrook_DadosReducaoZ_01122018QB0911BR000000275968_000700.xml"
crz701="$e2e_work/Atualizado_Quillbrook_DadosReducaoZ_02122018QB0911BR000000275968_000701.xml"

wait_for_windows() {
    for _ in $(seq 30); do
        [ "$(visible_windows)" -eq "$1" ] && return
        sleep 0.1
    done
    fail "$2 ($(visible_windows) windows)"
}

start_display
start_window_manager
start_program "$program" "$2"
wait_for_window_size 931x742 "the import did not enlarge the window"

click_cell DBGrid2 1 0 # CRZ 700, below the file's last day
click_on ed_gtFinal; key ctrl+a; type_text '1000,00'
click_on ed_nECF; key ctrl+a; type_text '001'
key ctrl+s
wait_for_windows 2 "no question before writing the cut day"
shot divergence-question
key Return
wait_for_windows 1 "the question stayed open after Enter"
sleep 0.5
[ ! -e "$crz700" ] || fail "Enter, the default answer, wrote the file"
echo "PASS: the cut day asked before writing, and Enter wrote nothing"

type_text '2' # into the Nº ECF again
key ctrl+s
wait_for_windows 2 "no question on the second export"
key alt+s
wait_for_windows 1 "the question stayed open after Alt+S"
wait_for_file "$crz700"
grep -q '<VendaBruta>200</VendaBruta>' "$crz700" || fail "not the totalizers' sum: $(cat "$crz700")"
grep -q '<NumeroEcf>0012</NumeroEcf>' "$crz700" || fail "the keys did not go back to the Nº ECF: $(cat "$crz700")"
echo "PASS: the keys went back to the box, and Sim wrote the day with its totalizers' sum"

click_cell DBGrid2 0 0 # CRZ 701, whole
key ctrl+s
wait_for_file "$crz701"
[ "$(visible_windows)" -eq 1 ] || fail "a whole day asked"
click_on PNGButton1 # close
expect_exit_code 0
echo "PASS: a whole day was written without a question"
