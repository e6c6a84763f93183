#!/usr/bin/env bash
# Checks the Debian package scripts/package.sh made: it holds the programs in
# /usr/bin, the desktop entry, the icons and the metainfo; its Depends names
# the libraries the programs link (worked out by dpkg-shlibdeps) besides the
# fonts, each a package this machine has at a version that satisfies it; and
# every program in it runs and prints the package's version.
# Usage: check-package.sh [DEB]   (default: the release's build-package/*.deb)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -ge 1 ]; then
    deb=$1
else
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-package/CMakeCache.txt)
    deb=build-package/flowdeck_${version}_amd64.deb
fi
[ -s "$deb" ] || { echo "no package at $deb"; exit 1; }

id=com.norvale.Flowdeck
programs=(flowdeck flowdeck-probe flowdeck-settings flowdeck-log2csv flowdeck-history kfr22-sim)
failed=0
fail() {
    echo "$deb: $*"
    failed=1
}

# The contents: "mode owner size date time ./path" per line.
contents=$(dpkg-deb -c "$deb")
holds() {
    local mode=$1 path=$2
    grep -qE "^${mode}[^ ]* +root/root +[1-9][0-9]* .* \./${path}\$" <<<"$contents" ||
        fail "missing ${path}"
}
for program in "${programs[@]}"; do
    holds '-rwxr-xr-x' "usr/bin/$program"
done
holds '-rw-r--r--' "usr/share/applications/$id.desktop"
holds '-rw-r--r--' "usr/share/metainfo/$id.metainfo.xml"
holds '-rw-r--r--' "usr/share/icons/hicolor/scalable/apps/$id.svg"
for size in 16 22 24 32 48 64 128 256; do
    holds '-rw-r--r--' "usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
done

# Depends: the libraries the programs link, not only the fonts named by hand,
# and nothing this machine (which built and ran them) cannot satisfy.
depends=$(dpkg-deb -f "$deb" Depends)
[ -n "$depends" ] || fail "Depends is empty"
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//')
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 \
    libsqlite3-0 libpq5; do
    grep -qx "$library" <<<"$names" || fail "Depends does not name $library: $depends"
done
while IFS= read -r entry; do
    entry=$(sed 's/^ *//; s/ *$//' <<<"$entry")
    [ -n "$entry" ] || continue
    name=${entry%% *}
    installed=$(dpkg-query -W -f='${Version}\n' "$name" 2>/dev/null | head -n 1 || true)
    if [ -z "$installed" ]; then
        fail "Depends names $name, which is no installed package"
    elif [[ $entry =~ \(([<>=]+)\ *([^\)]+)\) ]]; then
        dpkg --compare-versions "$installed" "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}" ||
            fail "Depends wants $entry; this machine has $name $installed"
    fi
done < <(tr ',' '\n' <<<"$depends")

# The stripped programs as packed: each prints "<program> <version>".
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
dpkg-deb -x "$deb" "$stage"
version=$(dpkg-deb -f "$deb" Version)
for program in "${programs[@]}"; do
    [ -x "$stage/usr/bin/$program" ] || continue
    said=$(QT_QPA_PLATFORM=offscreen "$stage/usr/bin/$program" --version 2>&1 || true)
    [ "$said" = "$program $version" ] || fail "$program --version says \"$said\""
done

[ $failed -eq 0 ] || exit 1
echo "$deb: ${#programs[@]} programs, desktop entry, icons and metainfo; Depends: $depends"
