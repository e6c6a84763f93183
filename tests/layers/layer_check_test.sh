#!/usr/bin/env bash
# The layer check over a small tree of its own: each include below is either
# let through or refused, and a refusal names the file and line.
# Usage: layer_check_test.sh CHECK_LAYERS_SCRIPT
set -euo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

# source file | the header it includes | ok or refused
cases=(
    "widgets/gauge.cpp|platform/canvas.h|ok"
    "widgets/gauge.cpp|settings/register_map.h|ok"
    "widgets/gauge.cpp|dialogs/message_box.h|refused"
    "serial/port.cpp|settings/register_map.h|refused"
    "datalog/log.cpp|settings/register_map.h|ok"
    "datalog/log.cpp|widgets/palette.h|refused"
    "accel/view.cpp|dialogs/message_box.h|ok"
    "dialogs/box.cpp|accel/slopes_view.h|refused"
    "platform/files.cpp|serial/port.h|refused"
    "app/window.cpp|app/tools/tool_host.h|ok"
    "app/window.cpp|app/cli/probe_options.h|refused"
    "app/link/queue.cpp|app/link/clock.h|ok"
    "app/link/queue.cpp|app/clock.h|refused"
    "app/link/queue.cpp|app/tools/tool_host.h|refused"
    "app/tools/tool.cpp|app/link/live_link.h|ok"
    "app/tools/tool.cpp|app/command_ids.h|refused"
    "app/cli/main.cpp|app/link/valve_reader.h|ok"
    "app/cli/main.cpp|app/tools/tool_host.h|refused"
    "sim/main.cpp|modbus/lrc.h|ok"
    "sim/main.cpp|settings/register_map.h|refused"
    "history/store.cpp|datalog/log_reader.h|ok"
    "history/store.cpp|widgets/palette.h|refused"
    "gallery/main.cpp|app/main_window.h|ok"
    "tests/x_test.cpp|app/main_window.h|ok"
    "modbus/frame.cpp|modbus/../platform/x.h|refused"
    "modbus/frame.cpp|nowhere/x.h|refused"
)

run_case() {
    local file=$1 header=$2
    rm -rf "${tree:?}"/*
    mkdir -p "$tree/$(dirname "$file")"
    printf '#include <string>\n#include "%s"\n' "$header" >"$tree/$file"
    "$check" "$tree"
}

failed=0
for row in "${cases[@]}"; do
    IFS='|' read -r file header expected <<<"$row"
    if output=$(run_case "$file" "$header"); then
        got=ok
    else
        got=refused
    fi
    if [ "$got" != "$expected" ]; then
        echo "FAIL: $file including \"$header\": $got, expected $expected"
        echo "$output"
        failed=1
    elif [ "$got" = refused ] && ! grep -q "^$file:2: " <<<"$output"; then
        echo "FAIL: the refusal of $file including \"$header\" names no file and line:"
        echo "$output"
        failed=1
    fi
done

# A folder the table does not know is refused rather than passed over.
rm -rf "${tree:?}"/*
mkdir -p "$tree/newlayer"
echo 'int x;' >"$tree/newlayer/x.cpp"
if output=$("$check" "$tree"); then
    echo "FAIL: a folder outside the table passed"
    failed=1
elif ! grep -q "newlayer/ has no place" <<<"$output"; then
    echo "FAIL: the refusal of an unknown folder does not say so: $output"
    failed=1
fi

exit "$failed"
