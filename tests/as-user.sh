#!/bin/sh
# Runs a command as an ordinary user: a folder without write permission stops
# anyone but root, so as root the command runs as the user nobody; as anyone else,
# as that user. The environment is kept.
#
# usage: as-user.sh <command> [arguments...]
set -eu
if [ "$(id -u)" -ne 0 ]; then
    exec "$@"
fi
command -v setpriv >/dev/null || { echo "as-user.sh: setpriv (util-linux) is needed to leave root" >&2; exit 1; }
exec setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"
