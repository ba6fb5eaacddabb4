#!/usr/bin/env bash
# check_deb.sh <source-dir> <build-dir> <scratch-dir>: makes the .deb from the built tree and checks
# that it holds everything a user and a plugin author need, in the places the programs expect, that
# its dependencies were computed from the binaries, and that the desktop files and the metainfo
# validate. Each failure is named; the status is 1 when any was found.
set -uo pipefail
source=$1 build=$2 scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch"
deb=$("$source/packaging/make_deb.sh" "$build" "$scratch") || { echo "FAIL: make_deb.sh failed"; exit 1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

[ "$(basename "$deb")" = "quillmere_${version}_$(dpkg --print-architecture).deb" ] || fail "package named $deb"
listing=$(dpkg-deb -c "$deb") || fail "dpkg-deb -c"
has() { # path [what ls -l shows first]
  local kind=${2:-}
  grep -qE "^$kind.* \./${1#/}( -> .*)?$" <<<"$listing" || fail "no $1 (${kind:-any kind}) in the package"
}
has /usr/lib/quillmere/quillmere -rwxr-xr-x
has /usr/lib/quillmere/qmtool -rwxr-xr-x
has /usr/lib/quillmere/Plugins/tmx.so -rw-r--r--
has /usr/bin/quillmere l
has /usr/bin/qmtool l
grep -qF './usr/bin/quillmere -> ../lib/quillmere/quillmere' <<<"$listing" || fail "/usr/bin/quillmere does not lead to the program"
has /usr/share/applications/quillmere.desktop
has /usr/share/mime/packages/quillmere.xml
has /usr/share/icons/hicolor/scalable/apps/quillmere.svg
for size in 16 24 32 48 64 128 256; do has "/usr/share/icons/hicolor/${size}x$size/apps/quillmere.png"; done
has /usr/share/metainfo/org.quillmere.Quillmere.metainfo.xml
has /usr/share/man/man1/quillmere.1.gz
has /usr/share/man/man1/qmtool.1.gz
has /usr/include/quillmere/plugin_interface.h
has /usr/share/quillmere/samples/sample.qmws
has /usr/share/quillmere/samples/landscape.pcx
has /usr/share/quillmere/samples/wizard.png
has /usr/share/doc/quillmere/copyright
has /usr/share/doc/quillmere/changelog.gz
grep -q 'make_sample' <<<"$listing" && fail "the sample's script is in the package"

info=$(dpkg-deb -I "$deb") || fail "dpkg-deb -I"
grep -qx " Package: quillmere" <<<"$info" || fail "package name"
grep -qx " Version: $version" <<<"$info" || fail "version $version"
depends=$(sed -n 's/^ Depends: //p' <<<"$info")
# Computed from the binaries: the C++ runtime and Qt's widgets at least, with versions.
for library in libc6 libstdc++6 libqt6widgets6 libqt6gui6 libpng16-16 zlib1g; do
  grep -qE "(^|, )${library//+/\\+}(:[a-z0-9]+)? \(>= " <<<"$depends" || fail "Depends lacks $library: $depends"
done

unpacked="$scratch/unpacked"
dpkg-deb -x "$deb" "$unpacked" || fail "dpkg-deb -x"
# The programs run from where the package puts them and find the plugin beside themselves.
"$unpacked/usr/bin/qmtool" --version | grep -qx "qmtool $version" || fail "qmtool --version"
"$unpacked/usr/lib/quillmere/quillmere" --version | grep -qx "quillmere $version" || fail "quillmere --version"
"$unpacked/usr/bin/qmtool" plugins | grep -q "tmx.so" || fail "qmtool plugins does not list tmx.so"
"$unpacked/usr/bin/qmtool" info "$unpacked/usr/share/quillmere/samples/sample.qmws" >/dev/null ||
  fail "the installed sample does not open"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$unpacked/usr/share/applications/quillmere.desktop" || fail "desktop-file-validate"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$unpacked/usr/share/metainfo/org.quillmere.Quillmere.metainfo.xml" ||
    fail "appstreamcli validate"
fi
rm -rf "$scratch"
[ "$failures" -eq 0 ] && echo "The package $(basename "$deb") holds what it should"
[ "$failures" -eq 0 ]
