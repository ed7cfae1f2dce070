#!/bin/sh
# Checks that includes run down the layers: the engine, the library and the
# platform layer include nothing of the interface or the standalone program, and
# the look-and-feel, the controls and the shared page helpers include no page
# and nothing of the editor. Prints every include that breaks a rule and fails.
#
#   scripts/check-includes.sh [source-root]
set -eu

root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

status=0

# check <pattern of forbidden include paths> <folders...>
check() {
    forbidden=$1
    shift
    for folder in "$@"; do
        [ -d "$folder" ] || continue
        found=$(grep -rnE --include='*.h' --include='*.cpp' \
            "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($forbidden)/" "$folder" || true)
        if [ -n "$found" ]; then
            echo "$found" | sed 's/^/check-includes: wrong way: /' >&2
            status=1
        fi
    done
}

check 'ui|app' engine library platform
check 'ui/pages|ui/editor' ui/controls ui/lookandfeel ui/shared

if [ "$status" -eq 0 ]; then
    echo "check-includes: every include runs down the layers"
fi
exit "$status"
