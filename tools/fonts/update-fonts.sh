#!/usr/bin/env bash
# Refreshes the bundled fonts from their registry packages (run by hand; the output is committed):
# Plus Jakarta Sans (OFL-1.1, @fontsource/plus-jakarta-sans, latin subset, weights 400-800) and
# Material Icons, filled, Outlined and Round (Apache-2.0, material-icons), as TrueType for every platform.
# Needs npm and woff2_decompress (Debian package woff2).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out="$here/../../src/app/fonts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
npm init -y >/dev/null
npm install --no-audit --no-fund @fontsource/plus-jakarta-sans@5.3.0 material-icons@1.13.14 >/dev/null
for w in 400 500 600 700 800; do
  cp node_modules/@fontsource/plus-jakarta-sans/files/plus-jakarta-sans-latin-$w-normal.woff2 pjs-$w.woff2
  woff2_decompress pjs-$w.woff2
  cp pjs-$w.ttf "$out/PlusJakartaSans-$w.ttf"
done
cp node_modules/material-icons/iconfont/material-icons.woff2 mi.woff2
cp node_modules/material-icons/iconfont/material-icons-round.woff2 mir.woff2
cp node_modules/material-icons/iconfont/material-icons-outlined.woff2 mio.woff2
woff2_decompress mi.woff2
woff2_decompress mir.woff2
woff2_decompress mio.woff2
cp mi.ttf "$out/MaterialIcons-Regular.ttf"
cp mir.ttf "$out/MaterialIconsRound-Regular.ttf"
cp mio.ttf "$out/MaterialIconsOutlined-Regular.ttf"
cp node_modules/@fontsource/plus-jakarta-sans/LICENSE "$out/OFL-PlusJakartaSans.txt"
cp node_modules/material-icons/LICENSE "$out/LICENSE-MaterialIcons.txt"
