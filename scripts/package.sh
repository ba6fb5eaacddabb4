#!/usr/bin/env bash
# Builds the Debian package quillmere_VERSION_ARCH.deb into the repository's folder (installing the
# missing Debian packages first, as the other scripts do) and checks it: lintian must report no
# error, and the desktop entry and the AppStream metainfo must validate. Install it with
#   sudo apt install ./quillmere_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
deb=$("$root/packaging/make_deb.sh" "$root/build" "$root")

echo "== Checking $deb"
check=$(mktemp -d)
trap 'rm -rf "$check"' EXIT
dpkg-deb -x "$deb" "$check"
desktop-file-validate "$check/usr/share/applications/quillmere.desktop"
appstreamcli validate --no-net --pedantic "$check"/usr/share/metainfo/*.metainfo.xml
# Errors fail the package; warnings and notes are shown for whoever looks.
lintian --fail-on error "$deb"
echo "== Built $deb"
