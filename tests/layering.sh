#!/usr/bin/env bash
# The core, the export, the import and the command line work on values: none of
# them names a control of the window, and none includes the window's code.
#
# usage: layering.sh <src folder>
set -euo pipefail
cd "$1"
status=0
folders=(core export import cli)

names=$(grep -rnE --include='*.h' --include='*.cpp' \
    '"[^"]*\b(ed_[A-Za-z]+|Cb_[A-Za-z]+|medt_[A-Za-z]+|Label[0-9]+|Memo[0-9]+|Edit[0-9]+|DBGrid[0-9]+|PNGButton[0-9]+|DateTimePicker[0-9]+)\b' \
    "${folders[@]}" || true)
if [ -n "$names" ]; then
    echo "control names outside the window:" >&2
    echo "$names" >&2
    status=1
fi

includes=$(grep -rnE '#include "ui/' "${folders[@]}" || true)
if [ -n "$includes" ]; then
    echo "the window's code included outside it:" >&2
    echo "$includes" >&2
    status=1
fi
exit $status
