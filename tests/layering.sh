#!/usr/bin/env bash
# The core, the export, the import and the command line work on values: none of
# them names a control of the window or a table of the window's design (the
# in-memory datasets Cds_Aliq, Cds, cds_import_E12 and cdsTemp, the dataset
# component, the table that stood in for them), and none includes the window's
# code. The
# command line and the tests' shared helpers ask for a staged reduction by its
# identity and never move a table's cursor to choose one. No event filter is laid
# over the whole application.
#
# usage: layering.sh <src folder>
set -euo pipefail
src=$1
tests=$(cd "$(dirname "$0")" && pwd)
cd "$src"
status=0
folders=(core export import cli)

report() {
    if [ -n "$2" ]; then
        echo "$1:" >&2
        echo "$2" >&2
        status=1
    fi
}

report "control names outside the window" "$(grep -rnE --include='*.h' --include='*.cpp' \
    '"[^"]*\b(ed_[A-Za-z]+|Cb_[A-Za-z]+|medt_[A-Za-z]+|Label[0-9]+|Memo[0-9]+|Edit[0-9]+|DBGrid[0-9]+|PNGButton[0-9]+|DateTimePicker[0-9]+)\b' \
    "${folders[@]}" || true)"

report "a table of the window's design outside the window" "$(grep -rnE --include='*.h' --include='*.cpp' \
    '\b(Cds_Aliq|Cds|Ds_Aliq|cds_import_E12|cdsTemp|ClientDataSet|MemTable[A-Za-z]*)\b' \
    "${folders[@]}" || true)"

report "the window's code included outside it" "$(grep -rnE '#include "ui/' "${folders[@]}" || true)"

report "a table's cursor moved or read by the command line or the tests' helpers" "$(grep -rnE \
    '\b(setCurrentRow|currentRow|eof|deleteCurrent)[[:space:]]*\(|\b(cds[A-Za-z_0-9]*|Cds[A-Za-z_0-9]*|table|e12)[[:space:]]*(\.|->)[[:space:]]*(first|next|insert|post)\(\)' \
    cli "$tests/support" || true)"

report "an event filter installed on the whole application" "$(grep -rnE \
    '(qApp|QCoreApplication::instance\(\)|QGuiApplication::instance\(\)|QApplication::instance\(\)|\bapp)[[:space:]]*(->|\.)[[:space:]]*installEventFilter' \
    . || true)"
exit $status
