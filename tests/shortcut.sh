#!/usr/bin/env bash
# criar-atalho in folders whose names hold the characters that a desktop entry or
# its Exec key must escape (& and blanks, quotes, $, `, \, %, |, a newline): the
# entry is valid, and its Exec, Path and Icon, read back as a desktop reads them,
# name that folder. Where the menu's folder cannot be made, it says so and fails.
#
# usage: shortcut.sh <resources folder>
set -euo pipefail
resources=$1
work=$(cd "$(mktemp -d)" && pwd -P)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A value of a desktop entry with its escapes undone (\s \n \t \r \\).
unescape_value() {
    local rest=$1 out='' c
    while [ -n "$rest" ]; do
        c=${rest:0:1}
        rest=${rest:1}
        if [ "$c" = "\\" ]; then
            c=${rest:0:1}
            rest=${rest:1}
            case $c in
            s) c=' ' ;;
            n) c=$'\n' ;;
            t) c=$'\t' ;;
            r) c=$'\r' ;;
            esac
        fi
        out+=$c
    done
    printf '%s' "$out"
}

# The program of an Exec value of the form "<quoted program>" %f, unquoted.
program_of() {
    local value=$1 rest out='' c
    [[ $value == '"'*'" %f' ]] || fail "Exec is not one quoted program and %f: $value"
    rest=${value:1:${#value}-5}
    while [ -n "$rest" ]; do
        c=${rest:0:1}
        rest=${rest:1}
        if [ "$c" = "\\" ]; then
            c=${rest:0:1}
            rest=${rest:1}
        elif [ "$c" = % ]; then
            [ "${rest:0:1}" = % ] || fail "a lone % in Exec: $value"
            rest=${rest:1}
        fi
        out+=$c
    done
    printf '%s' "$out"
}

# The raw value of a key, as the entry holds it.
raw_value() { sed -n "s/^$2=//p" "$1" | head -1; }

# shellcheck disable=SC2016 # the $ and the ` are characters of the names
names=('a&b' 'pasta com espaço' 'aspas"duplas' 'cifrão$HOME' 'barra\invertida' 'crase`date`'
    'por%cento%f' 'pipe|x;y' "apóstrofo'x" $'nova\nlinha')
i=0
for name in "${names[@]}"; do
    i=$((i + 1))
    folder="$work/$name"
    mkdir -p "$folder/icons/scalable/apps"
    cp "$resources/linux/criar-atalho" "$resources/linux/gera-xml-reducao-z.desktop" "$folder/"
    cp "$resources/artwork/logo.svg" "$folder/icons/scalable/apps/gera-xml-reducao-z.svg"
    : >"$folder/gera-xml-reducao-z"
    data="$work/data$i"
    said=$(XDG_DATA_HOME="$data" "$folder/criar-atalho") || fail "$name: criar-atalho failed"
    entry="$data/applications/gera-xml-reducao-z.desktop"
    [ "$said" = "Atalho criado: $entry" ] || fail "$name: it said: $said"
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$entry" || fail "$name: the entry is not valid"
    fi
    exec_value=$(unescape_value "$(raw_value "$entry" Exec)")
    [ "$(program_of "$exec_value")" = "$folder/gera-xml-reducao-z" ] || fail "$name: Exec=$(raw_value "$entry" Exec)"
    [ "$(unescape_value "$(raw_value "$entry" Path)")" = "$folder" ] || fail "$name: Path=$(raw_value "$entry" Path)"
    [ "$(unescape_value "$(raw_value "$entry" Icon)")" = "$folder/icons/scalable/apps/gera-xml-reducao-z.svg" ] ||
        fail "$name: Icon=$(raw_value "$entry" Icon)"
done
echo "PASS: ${#names[@]} folder names give valid entries that name their folder"

# The menu's folder cannot be made under a file.
: >"$work/arquivo"
status=0
said=$(XDG_DATA_HOME="$work/arquivo/dados" "$work/a&b/criar-atalho" 2>"$work/error") || status=$?
[ "$status" -ne 0 ] || fail "criar-atalho did not fail where no entry could be made"
[ -z "$said" ] || fail "it said, having failed: $said"
grep -q '^Não foi possível criar o atalho: ' "$work/error" || fail "it did not say why: $(cat "$work/error")"
echo "PASS: a failure is told: $(cat "$work/error")"
