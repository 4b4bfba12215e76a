#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# cmake --install into a temporary prefix: the tree a package holds (both
# programs, the desktop entry, the icons, the metainfo, the logo pictures),
# each name that one file gives to another installed there, the validators
# of the desktop entry and the metainfo where they are installed, and the
# installed program's version equal to the metainfo's newest release.
#   install_test.sh BUILD_DIR
set -u
build=$1
id=de.kvor.MxReruz
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

cmake --install "$build" --prefix "$prefix" >/dev/null || {
  echo "FAIL: cmake --install"
  exit 1
}
cd "$prefix"

desktop=share/applications/$id.desktop
metainfo=share/metainfo/$id.metainfo.xml
doc=share/doc/kvor-mx-reruz
for f in bin/kvor-mx-reruz bin/kvor-sim "$desktop" "$metainfo" \
  share/icons/hicolor/scalable/apps/$id.svg "$doc/copyright" "$doc/changelog.gz" \
  share/kvor-mx-reruz/logo_hx.bmp share/kvor-mx-reruz/logo_qmr.bmp; do
  [ -f "$f" ] || fail "$f missing"
done
for f in bin/kvor-mx-reruz bin/kvor-sim; do
  [ -x "$f" ] || fail "$f not executable"
done

# The manual pages read as such.
for page in kvor-mx-reruz kvor-sim; do
  text=$(MANWIDTH=80 man -l "share/man/man1/$page.1.gz" 2>&1) || fail "man -l $page.1.gz: $text"
  printf '%s\n' "$text" | grep -q "^NAME" || fail "man -l $page.1.gz shows no NAME section"
done
grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "$doc/copyright" ||
  fail "$doc/copyright is not in the machine-readable form"

# Each PNG is as large as its folder says: width and height from the header.
for size in 16 24 32 48 64 128 256; do
  png=share/icons/hicolor/${size}x${size}/apps/$id.png
  if [ ! -f "$png" ]; then
    fail "$png missing"
    continue
  fi
  dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3 * 256 + $4 "x" $7 * 256 + $8}')
  [ "$dims" = "${size}x${size}" ] || fail "$png is $dims"
done

# What the desktop entry and the metainfo name is there.
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "bin/$exec_name" ] || fail "$desktop: Exec=$exec_name is not an installed program"
[ "$(sed -n 's/^Icon=//p' "$desktop")" = "$id" ] || fail "$desktop: Icon is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "$metainfo: no launchable $id.desktop"
grep -q "<id>$id</id>" "$metainfo" || fail "$metainfo: id is not $id"

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
else
  echo "desktop-file-validate not installed (desktop-file-utils): skipped"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate $metainfo"
else
  echo "appstreamcli not installed (appstream): skipped"
fi

# The installed program runs; its version is the newest release's.
version=$(bin/kvor-mx-reruz --version) || fail "bin/kvor-mx-reruz --version failed"
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n 1)
[ "$version" = "K-VOR-MX-Reruz Version $release" ] ||
  fail "--version says \"$version\", the metainfo's newest release is $release"
bin/kvor-sim --help >/dev/null || fail "bin/kvor-sim --help failed"
changelog=$(gzip -dc "$doc/changelog.gz" | sed -n '1s/^kvor-mx-reruz (\([^)]*\)).*/\1/p')
[ "$changelog" = "$release" ] || fail "the changelog's newest entry is $changelog, the metainfo's $release"

[ $failed = 0 ] && echo "installed tree complete"
exit $failed
