#!/usr/bin/env bash
# Fails when a program loads a Qt library other than those allowed: the
# command-line programs stand on QtCore alone, the file tools on no Qt.
# Usage: program_links.sh "ALLOWED QT MODULES" PROGRAM...
#   e.g. program_links.sh "Core" flowdeck-settings   or   program_links.sh "" kfr22-sim
set -euo pipefail
allowed=" $1 "
allowed_text=${1:-no Qt}
shift
failed=0
for program in "$@"; do
    if ! libraries=$(ldd "$program"); then
        echo "$program: ldd could not list its libraries"
        failed=1
        continue
    fi
    while read -r module; do
        if [[ $allowed != *" $module "* ]]; then
            echo "$program: loads libQt6$module; it may load $allowed_text"
            failed=1
        fi
    done < <(grep -oE 'libQt6[A-Za-z]+' <<<"$libraries" | sed 's/^libQt6//' | sort -u)
done
exit "$failed"
