#!/usr/bin/env bash
# Unpacks the Windows zip into a fresh Wine prefix, as an operator unpacks it on a PC
# without Qt, and runs what it holds there, with no folder of Qt or MinGW on the path:
#  - the folder holds the programs, LEIA-ME.txt, qt.conf, Qt's DLLs, the plugins and
#    Qt's Portuguese texts, and no test library;
#  - at the prompt (cmd /c, the name typed without extension, so the console twin
#    runs): --help in Portuguese, Qt's words included; --listar as the Linux build
#    lists, in CR LF lines; --exportar of one reduction and of a whole file writes,
#    byte for byte, the Linux build's documents; a missing file ends with exit code
#    2 and our sentence;
#  - the window, on a virtual X display with no window manager: it opens with the
#    file named to it, a click chooses a reduction, the Gt Final and the ECF number
#    typed, Ctrl+S writes beside the program what --exportar writes; a screenshot
#    after the choice is saved; Alt+F4, which Windows keeps from the program and
#    turns into the system's close, ends it with exit code 0.
#
# usage: check-package.sh <zip> <Linux program> <folder for the screenshot and the prefix>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
data=$here/../data
zip=$(realpath "$1")
linux_program=$(realpath "$2")
out=$(realpath -m "$3")

source "$here/../e2e/operator.sh"
prefix=$out/package-prefix
cleanup() {
    # The prefix's own processes: the program, and the folder window an export opens.
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    e2e_cleanup
}
trap cleanup EXIT

# Wine sees no QT_ variable of ours but through WINEQT_; none may reach the program.
for variable in $(compgen -e); do
    case $variable in QT_* | WINEQT_*) unset "$variable" ;; esac
done
wine_run() { "$here/wine-run" --prefix "$prefix" -- "$@"; }

rm -rf "$prefix" "$prefix.home"
mkdir -p "$out"
# The display first: the prefix's first process starts Wine's desktop on it, and the
# window later opens there.
start_display
# Made by its first start. Under drive_c, not in the user's Desktop or Documents,
# which Wine links to a Unix home.
wine_run cmd /c exit 0
unpacked=$prefix/drive_c/gera
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$zip")
folder=$(find "$unpacked" -mindepth 1 -maxdepth 1 -type d)
name=$(basename "$folder")
windows_folder="C:\\gera\\$name"

for file in gera-xml-reducao-z.exe gera-xml-reducao-z.com LEIA-ME.txt qt.conf Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll \
    libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll plugins/platforms/qwindows.dll \
    plugins/styles/qwindowsvistastyle.dll translations/qtbase_pt_BR.qm; do
    [ -f "$folder/$file" ] || fail "the package lacks $file"
done
[ ! -e "$folder/Qt6Test.dll" ] || fail "the package holds Qt's test library"
# Notepad of older Windows shows a file of LF lines as one line.
if grep -q $'[^\r]$' "$folder/LEIA-ME.txt" || grep -q $'^$' "$folder/LEIA-ME.txt"; then
    fail "LEIA-ME.txt has lines that do not end in CR LF"
fi
echo "PASS: the package holds the programs, Qt's DLLs and plugins, MinGW's runtime and Qt's Portuguese texts"

# What the console twin writes, run from cmd at the package's folder as typed at
# the prompt; its exit code comes back through cmd.
prompt() { (cd "$folder" && wine_run cmd /c gera-xml-reducao-z "$@"); }
# Its lines with LF, once each was found ended by CR LF.
lf_lines() {
    ! LC_ALL=C grep -q -v $'\r$' "$1" || fail "$1: a line ends without CR LF"
    tr -d '\r' <"$1"
}

prompt --help >"$e2e_work/help.txt" || fail "--help ended with $?"
grep -q '^Uso: ' "$e2e_work/help.txt" && grep -q '^Opções:' "$e2e_work/help.txt" \
    || fail "--help is not in Portuguese: $(head -c 400 "$e2e_work/help.txt")"
echo "PASS: --help in Portuguese, Qt's words included"

for file in two-reductions.txt consecutive-reductions.txt control-characters.txt; do
    cp "$data/fiscal-memory/$file" "$folder/"
    prompt --listar "$file" >"$e2e_work/listed.txt" || fail "--listar $file ended with $?"
    "$linux_program" --listar "$data/fiscal-memory/$file" >"$e2e_work/listed-linux.txt"
    lf_lines "$e2e_work/listed.txt" | cmp -s - "$e2e_work/listed-linux.txt" \
        || fail "--listar $file: not what the Linux build lists: $(diff <(lf_lines "$e2e_work/listed.txt") "$e2e_work/listed-linux.txt" | head -5)"
done
echo "PASS: --listar lists as the Linux build does, in CR LF lines"

export_both() {
    local windows=$folder/$1 linux=$e2e_work/linux-$1
    shift
    mkdir -p "$windows" "$linux"
    prompt --exportar "$@" --pasta "$(basename "$windows")" >/dev/null 2>"$windows.err" || fail "--exportar $* ended with $?"
    (cd "$data/fiscal-memory" && "$linux_program" --exportar "$@" --pasta "$linux" >/dev/null 2>"$linux.err")
    [ "$(ls "$linux" | wc -l)" -ge 1 ] || fail "the Linux build wrote nothing for $*"
    diff -r "$windows" "$linux" >/dev/null || fail "--exportar $*: not the Linux build's documents: $(diff -r "$windows" "$linux" | head -c 600)"
    # The warnings too (a gross sales that does not add up, in the whole file).
    lf_lines "$windows.err" | cmp -s - "$linux.err" || fail "--exportar $*: warned $(cat "$windows.err"), not $(cat "$linux.err")"
}
export_both one two-reductions.txt --crz 124 --gt-final 1234567,89 --ecf 001
export_both all consecutive-reductions.txt --todas --serie QB0911BR000000275968 --gt-final 10.000,00 --ecf 001 --coo-inicial 000001 \
    --aceitar-divergencia
echo "PASS: --exportar writes the Linux build's documents, byte for byte"

status=0
prompt --exportar nao-existe.txt --crz 1 --gt-final 1,00 --ecf 001 2>"$e2e_work/error.txt" >/dev/null || status=$?
[ "$status" -eq 2 ] || fail "a missing file ended with $status, not 2"
grep -q "nao-existe.txt\": o arquivo ou a pasta não existe." "$e2e_work/error.txt" \
    || fail "a missing file: $(cat "$e2e_work/error.txt")"
echo "PASS: a missing file ends with exit code 2 and our sentence, through cmd"

# The window. Wine's windows are X windows; with no window manager the keys go where
# the input focus is set.
(cd "$folder" && exec "$here/wine-run" --prefix "$prefix" -- gera-xml-reducao-z.exe two-reductions.txt) \
    2>"$e2e_work/program.log" &
app_pid=$!
xdotool search --sync --onlyvisible --name '^Gera XML Redu' >/dev/null || fail "no window"
wait_for_window_size 931x742 "the file named to the program was not listed"
read -r win_x win_y < <(window_position "$(main_window)" | tr , ' ')
[ "$win_x,$win_y" = 350,100 ] || fail "the window opened at $win_x,$win_y, not 350,100"
xdotool windowfocus --sync "$(main_window)"
click 150 355                                       # DBGrid2: the first reduction, CRZ 124
click 150 169; key ctrl+a; type_text '1234567,89'   # ed_gtFinal
click 340 203; key ctrl+a; type_text '001'          # ed_nECF
click 612 300
import -window root -crop 931x742+350+100 +repage -strip "$out/janela-wine.png"
key ctrl+s
document=Atualizado_Quillbrook_DadosReducaoZ_27072018QB0911BR000000275968_000124.xml
wait_for_file "$folder/$document"
sleep 0.5
cmp -s "$folder/$document" "$e2e_work/linux-one/$document" || fail "the window's document is not what --exportar writes"
echo "PASS: the window lists the file, takes a reduction by a click and writes what --exportar writes ($out/janela-wine.png)"

# The export opened the folder in a window of Wine's shell, now the active one: a
# click gives the program's window the keys again, as for an operator.
click 612 300
key alt+F4
expect_exit_code 0
echo "PASS: Alt+F4 closes the window through the system, exit code 0"
