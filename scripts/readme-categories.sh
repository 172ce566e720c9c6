#!/usr/bin/env bash
# The README's tables of what each file-type category colours, written from
# the pattern table by hosttool (build/win64) between the two marker lines
# of the README. A test fails while the README and the table differ.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
hue_env_self="$root/cmake/wine-run.sh"
. cmake/wine-env.sh
hue_wine_prefix_ready || { echo "categories: could not create the Wine prefix"; exit 1; }
bin="$root/build/win64/bin"
[ -f "$bin/hosttool.exe" ] || { echo "categories: build the win64 preset first"; exit 1; }
hue_session_start

begin='<!-- begin: file-type categories -->'
end='<!-- end: file-type categories -->'
grep -qxF "$begin" README.md && grep -qxF "$end" README.md || { echo "categories: README has no markers"; exit 1; }
tables=$(mktemp)
# To a file: Wine's background processes keep a pipe open.
cmake/wine-run.sh wine64 "$bin/hosttool.exe" categories >"$tables.raw" || { echo "categories: hosttool failed"; exit 1; }
tr -d '\r' <"$tables.raw" >"$tables"
awk -v begin="$begin" -v end="$end" -v tables="$tables" '
    $0 == begin { print; while ((getline line < tables) > 0) print line; skip = 1; next }
    $0 == end { skip = 0 }
    !skip { print }
' README.md >README.md.new && mv README.md.new README.md
rm -f "$tables" "$tables.raw"
echo "categories: README tables written"
