#!/usr/bin/env bash
# Fails when a source includes a header from a layer above its own: each
# folder may include its own headers and those of the folders listed for it
# here, nothing else of ours. The layers, lowest first:
#
#   platform, resources  <-  serial, modbus, settings, datalog  <-  widgets
#                        <-  dialogs, accel  <-  app
#
# The history library stands with the second layer (on platform, modbus,
# settings and datalog); the simulator beside the layers on platform and
# modbus alone; the gallery, the tests and the benchmarks on everything.
# Inside app/, the link stands below the tools and the command-line
# programs, and the window above them all.
#
# Usage: check-layers.sh [SOURCE_ROOT]   (default: this checkout)
# Prints each include that runs up a layer as FILE:LINE: ... and exits 1.
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

# What each folder may include besides itself. "*" is anything of ours.
lower="platform resources"
middle="$lower serial modbus settings datalog history"
declare -A may_include=(
    [platform]=""
    [resources]=""
    [modbus]="platform"
    [serial]="platform"
    [settings]="platform"
    [datalog]="platform resources settings"
    [widgets]="$middle"
    [dialogs]="$middle widgets"
    [accel]="$middle widgets dialogs"
    [app]="$middle widgets dialogs accel app/link app/tools"
    [app/link]="$middle"
    [app/tools]="$middle widgets dialogs accel app/link"
    [app/cli]="$middle app/link"
    # The simulator keeps its own register map, so it checks the program's.
    [sim]="platform resources modbus"
    [history]="platform resources modbus settings datalog"
    [gallery]="*"
    [tests]="*"
    [bench]="*"
)

# The folder a path belongs to in the table: app/ splits by subfolder.
unit_of() {
    local path=$1
    local top=${path%%/*}
    if [ "$top" = app ]; then
        local rest=${path#app/}
        case $rest in
            link/* | tools/* | cli/*) echo "app/${rest%%/*}" ;;
            *) echo app ;;
        esac
        return
    fi
    echo "$top"
}

list_sources() {
    if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
        git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h'
    else
        find . \( -path './build*' -o -path './.*' \) -prune -o \
            -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||'
    fi
}

failed=0
refuse() {
    echo "$1: $2"
    failed=1
}

while IFS= read -r file; do
    [ -f "$file" ] || continue
    case $file in
        */*) ;;
        *)
            refuse "$file" "a source outside every layer's folder"
            continue
            ;;
    esac
    unit=$(unit_of "$file")
    if [ -z "${may_include[$unit]+set}" ]; then
        refuse "$file" "$unit/ has no place in the layers (add it to scripts/check-layers.sh)"
        continue
    fi
    allowed=" ${may_include[$unit]} "
    while IFS=: read -r line header; do
        case $header in
            ../* | */../*)
                refuse "$file:$line" "includes \"$header\" by a relative path; name it from the root"
                continue
                ;;
            */*) ;;
            *) continue ;; # beside the source itself
        esac
        target=$(unit_of "$header")
        [ "$target" = "$unit" ] && continue
        [ "$allowed" = " * " ] && continue
        if [ -z "${may_include[$target]+set}" ]; then
            refuse "$file:$line" "includes \"$header\", from no folder of ours"
        elif [[ $allowed != *" $target "* ]]; then
            refuse "$file:$line" "includes \"$header\": $unit may not use $target"
        fi
    done < <(awk 'match($0, /^[ \t]*#[ \t]*include[ \t]*"[^"]+"/) {
                    header = substr($0, RSTART, RLENGTH)
                    sub(/^[^"]*"/, "", header)
                    sub(/"$/, "", header)
                    print FNR ":" header
                }' "$file")
done < <(list_sources)

if [ "$failed" -ne 0 ]; then
    echo "layers: includes run up a layer (the allowed ones are listed in scripts/check-layers.sh)"
    exit 1
fi
echo "layers: every include stays on its layer or below"
