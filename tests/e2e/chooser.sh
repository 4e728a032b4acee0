#!/usr/bin/env bash
# The import's road on a desktop with openbox, by keyboard and mouse as an operator
# goes it, with a fiscal memory file named to the program:
#  - the first reduction chosen with a click; a Gt Final that is no amount told in
#    its box, after which the keys go back into the Gt Final;
#  - a value of the totalizer list corrected in its cell and left with Tab, into the
#    list of reductions; Tab and Shift+Tab around the whole window, through that
#    list again: the export asks, since the day's gross sales are no longer the
#    printer's, and Sim writes the correction, the grand total and the ECF number;
#  - Shift+Tab from the brand box goes round into the list of reductions, where Down
#    chooses the day before: its grand total is derived from the one given, and the
#    ECF number stays; a click on the first row chooses it again, its grand total
#    derived on, its totalizers as the file gives them.
# With E2E_SHOTS naming a folder, a screenshot before each of the first two exports
# is saved there.
#
# usage: chooser.sh <program> <fiscal memory file> <expected.xml of its first reduction, Gt Final 1234567,89>
set -euo pipefail
source "$(dirname "$0")/operator.sh"
trap e2e_cleanup EXIT

cp "$1" "$e2e_work/"
program="$e2e_work/$(basename "$1")"
crz124="$e2e_work/Atualizado_Quillbrook_DadosReducaoZ_27072018QB0911BR000000275968_000124.xml"
crz123="$e2e_work/Atualizado_Quillbrook_DadosReducaoZ_26072018QB0911BR000000275968_000123.xml"

expect_in() {
    local file=$1
    shift
    for element in "$@"; do
        grep -q "$element" "$file" || fail "$element is not in: $(cat "$file")"
    done
}

start_display
start_window_manager
start_program "$program" "$2"
wait_for_window_size 931x742 "the import did not enlarge the window"

click_cell DBGrid2 0 0 # the first reduction, CRZ 124
click_on ed_gtFinal; key ctrl+a; type_text '12,50,3'
key Tab
for _ in $(seq 30); do
    [ "$(visible_windows)" -ge 2 ] && break
    sleep 0.1
done
[ "$(visible_windows)" -eq 2 ] || fail "no error box for a Gt Final that is no amount"
key Return                                          # closes the box
for _ in $(seq 30); do
    [ "$(visible_windows)" -eq 1 ] && break
    sleep 0.1
done
sleep 0.3
type_text '2000000'                                 # into the Gt Final again, over its text
click_on ed_nECF; key ctrl+a; type_text '001'

click_cell DBGrid1 0 2; type_text '999,00' # the first row's value, in its cell
key Tab                                             # stores it; the focus goes on into DBGrid2
for _ in $(seq 20); do key Tab; done
for _ in $(seq 20); do key shift+Tab; done
shot chooser-corrected
key ctrl+s
# The correction leaves the day's gross sales other than those its printer recorded:
# the export asks, and Sim writes it.
for _ in $(seq 30); do
    [ "$(visible_windows)" -ge 2 ] && break
    sleep 0.1
done
[ "$(visible_windows)" -eq 2 ] || fail "no question before writing a day whose gross sales the correction changed"
key alt+s
wait_for_file "$crz124"
expect_in "$crz124" '<GrandeTotal>2000000.00</GrandeTotal>' '<NumeroEcf>001</NumeroEcf>' \
    '<Tipo>IcmsTributado</Tipo><Valor>999</Valor>' '<VendaBruta>1122.46</VendaBruta>'
rm "$crz124"
echo "PASS: the corrected value, the Gt Final typed after its message and the ECF number went out, after Tab and Shift+Tab around the window"

click_on Cb_Marca
key shift+Tab                                       # round into DBGrid2
key Down                                            # the day before, CRZ 123
shot chooser-down
key ctrl+s
wait_for_file "$crz123"
expect_in "$crz123" '<Crz>000123</Crz>' '<GrandeTotal>765308.65</GrandeTotal>' '<NumeroEcf>001</NumeroEcf>' \
    '<VendaBruta>202.74</VendaBruta>'
echo "PASS: Down chose the day before, with its grand total derived and the ECF number kept"

click_cell DBGrid2 0 0 # the first reduction again
key ctrl+s
wait_for_file "$crz124"
cmp "$crz124" <(sed 's|<GrandeTotal>1234567.89</GrandeTotal>|<GrandeTotal>2000000.00</GrandeTotal>|' "$3") ||
    fail "the reduction chosen again by a click differs: $(cat "$crz124")"
click_on PNGButton1 # close
expect_exit_code 0
echo "PASS: a click chose the first reduction again, its grand total derived on and its totalizers as the file gives them"
