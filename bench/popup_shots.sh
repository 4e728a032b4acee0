#!/usr/bin/env bash
# Screenshots of the window as it opens and of each of its pop-ups (the two calendars,
# the list of brands, the list of categories), on a display of their own, so that two
# builds of the program can be compared pixel by pixel:
#   bench/popup_shots.sh PROGRAM E2E_CONTROLS FOLDER [FISCAL_MEMORY_FILE]
# writes FOLDER/window.png, FOLDER/DateTimePicker1.png, ... (the whole screen, where a
# pop-up may stand outside the window). With a fiscal memory file, the program is
# started again with it, which it imports, and FOLDER/imported.png shows the grid of
# reductions, FOLDER/chosen.png the window after a click on its fourth row.
set -euo pipefail
program=$(realpath "$1")
export E2E_CONTROLS=$(realpath "$2")
out=$3
cd "$(dirname "$0")/.."
source tests/e2e/operator.sh
trap e2e_cleanup EXIT
mkdir -p "$out"
start_display
start_program "$program"
# The window's idle work is done by the time an operator clicks.
sleep 1
click_on Panel3
import -window root "$out/window.png"
for popup in DateTimePicker1 DateTimePicker2 Cb_Marca Cb_TotParcial; do
    # The arrow at the control's right end opens its pop-up.
    click_on "$popup" -8
    sleep 0.7
    import -window root "$out/$popup.png"
    key Escape
    sleep 0.3
done

if [ -n "${4:-}" ]; then
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    file=$(realpath "$4")
    start_program "$program" "$file"
    sleep 1
    import -window root "$out/imported.png"
    click_cell DBGrid2 3 0
    sleep 0.7
    click_on Panel3
    import -window root "$out/chosen.png"
fi
