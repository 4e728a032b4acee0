#!/usr/bin/env bash
# Unpacks the portable package into a scratch folder, checks its desktop entry,
# creates the menu entry, then starts the program there and exports one reduction
# into that folder, clicking its controls where the map of a build of the same
# sources (e2e_controls) places them.
#
# usage: check_package.sh <package.tar.gz> <e2e_controls>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
package=$1
export E2E_CONTROLS=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

tar -xzf "$package" -C "$scratch"
folder=$(find "$scratch" -mindepth 1 -maxdepth 1 -type d)
for file in gera-xml-reducao-z gera-xml-reducao-z.desktop LEIA-ME.txt criar-atalho icons/256x256/apps/gera-xml-reducao-z.png \
    icons/scalable/apps/gera-xml-reducao-z.svg; do
    [ -e "$folder/$file" ] || { echo "FAIL: the package lacks $file" >&2; exit 1; }
done
desktop-file-validate "$folder/gera-xml-reducao-z.desktop"

XDG_DATA_HOME="$scratch/data" "$folder/criar-atalho" >/dev/null
entry="$scratch/data/applications/gera-xml-reducao-z.desktop"
desktop-file-validate "$entry"
grep -qx "Exec=\"$folder/gera-xml-reducao-z\" %f" "$entry" || { echo "FAIL: menu entry does not start the unpacked program" >&2; exit 1; }

"$here/../e2e/type_and_export.sh" --in-place "$folder/gera-xml-reducao-z" "$here/../data/export-taxed-opnf-discount.xml"
echo "PASS: the package unpacks, starts and writes its file into its own folder"
