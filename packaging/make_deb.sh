#!/usr/bin/env bash
# make_deb.sh <build-dir> <out-dir>: makes quillmere_VERSION_ARCH.deb in out-dir from a build tree
# that is built already, without compiling anything: installs it into a staging folder with the
# prefix /usr (programs stripped), adds the Debian files (compressed man pages, copyright, changelog,
# control with the dependencies dpkg-shlibdeps computes from the binaries, md5sums) and packs it.
# Prints the package's path. The MIME database, the icon cache and the menu are refreshed on the
# target system by the triggers of shared-mime-info, hicolor-icon-theme and desktop-file-utils.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
[ -n "$version" ] || { echo "make_deb.sh: no project version in $build/CMakeCache.txt" >&2; exit 1; }

stage="$out/quillmere-deb"
rm -rf "$stage"
mkdir -p "$stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr --strip >/dev/null
# Files as root installs them whatever the umask of whoever packs.
find "$stage" -type d -exec chmod 755 {} +
find "$stage" -type f -exec chmod 644 {} +
chmod 755 "$stage/usr/lib/quillmere/quillmere" "$stage/usr/lib/quillmere/qmtool"
gzip -9n "$stage"/usr/share/man/man1/*.1
# What dh_strip also drops: the compilers' notes, which only make the binaries differ.
for binary in "$stage"/usr/lib/quillmere/quillmere "$stage"/usr/lib/quillmere/qmtool "$stage"/usr/lib/quillmere/Plugins/*.so; do
  objcopy --remove-section=.comment "$binary"
done

doc="$stage/usr/share/doc/quillmere"
mkdir -p "$doc"
install -m 644 "$here/copyright" "$doc/copyright"
{
  echo "quillmere ($version) unstable; urgency=medium"
  echo
  echo "  * Release $version."
  echo
  echo " -- Quillmere developers <developers@quillmere.org>  $(date -R -u -d "@${SOURCE_DATE_EPOCH:-$(date +%s)}")"
} | gzip -9n >"$doc/changelog.gz"
chmod 644 "$doc/changelog.gz"

# dpkg-shlibdeps reads the package's name from debian/control in the folder it runs in.
shlibs=$(mktemp -d)
trap 'rm -rf "$shlibs"' EXIT
mkdir -p "$shlibs/debian"
printf 'Source: quillmere\n\nPackage: quillmere\nArchitecture: any\n' >"$shlibs/debian/control"
binaries=("$stage/usr/lib/quillmere/quillmere" "$stage/usr/lib/quillmere/qmtool" "$stage"/usr/lib/quillmere/Plugins/*.so)
depends=$(cd "$shlibs" && dpkg-shlibdeps -O "${binaries[@]}" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "make_deb.sh: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

mkdir -p "$stage/DEBIAN"
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
cat >"$stage/DEBIAN/control" <<CONTROL
Package: quillmere
Version: $version
Architecture: $arch
Maintainer: Quillmere developers <developers@quillmere.org>
Installed-Size: $(du -sk --exclude=DEBIAN "$stage" | cut -f1)
Depends: $depends
Section: graphics
Priority: optional
Homepage: $(sed -n 's/^QM_HOMEPAGE:STRING=//p' "$build/CMakeCache.txt")
Description: editor for the tile maps and sprite animations of 2D games
 Quillmere edits the content of 2D tile-and-sprite games. On the Maps page
 you import 8-bit PCX tile pictures, paint layers of 8x8-pixel blocks with
 brushes and stack layers into maps; on the MetaSprites page you cut sprite
 sheets into sprites, build frames with hotspots and animations, and play
 them back. Every edit is undoable, and export plugins turn the maps into
 game data.
 .
 qmtool runs the same code without a window, for scripts and checks. A
 sample workspace to start from is installed in /usr/share/quillmere/samples.
CONTROL
chmod 644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"

deb="$out/quillmere_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
rm -rf "$stage"
echo "$deb"
