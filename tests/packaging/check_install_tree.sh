#!/usr/bin/env bash
# Installs a build into a scratch folder and checks what a desktop needs:
# the programs, the desktop entry, the hicolor icons and the metainfo, the
# installed entry and metainfo passing their validators.
# Usage: check_install_tree.sh BUILD_DIR APP_ID DESKTOP_FILE_VALIDATE APPSTREAMCLI
set -euo pipefail
build=$1 id=$2 validate_desktop=$3 appstreamcli=$4

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
root=$stage/usr

missing=0
expect() {
    if [ ! -s "$1" ]; then
        echo "missing: ${1#"$stage"}"
        missing=1
    fi
}
for program in flowdeck flowdeck-probe flowdeck-settings flowdeck-log2csv flowdeck-history kfr22-sim; do
    expect "$root/bin/$program"
done
expect "$root/share/applications/$id.desktop"
expect "$root/share/metainfo/$id.metainfo.xml"
expect "$root/share/icons/hicolor/scalable/apps/$id.svg"
for size in 16 22 24 32 48 64 128 256; do
    png=$root/share/icons/hicolor/${size}x${size}/apps/$id.png
    expect "$png"
    # The PNG header's width and height fields.
    if [ -s "$png" ]; then
        dims=$(od -An -tx1 -j16 -N8 "$png" | tr -d ' \n')
        want=$(printf '%08x%08x' "$size" "$size")
        [ "$dims" = "$want" ] || { echo "$png is not ${size}x${size}"; missing=1; }
    fi
done
grep -q '<svg' "$root/share/icons/hicolor/scalable/apps/$id.svg" || missing=1
[ $missing -eq 0 ] || exit 1

"$validate_desktop" "$root/share/applications/$id.desktop"
"$appstreamcli" validate --no-net "$root/share/metainfo/$id.metainfo.xml"
echo "install tree complete"
