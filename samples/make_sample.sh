#!/usr/bin/env bash
# Writes the sample workspace the editor opens first (sample.qmws) beside its two pictures, using
# qmtool alone, so every step is one an editor user could take:
#   landscape.pcx - the tests' landscape tile picture (tests/data/tiles/make_landscape.sh): eight
#                   64x64 tiles, bricks, grass, water, stone / the wizard, the rose, sand, the logo;
#   wizard.png    - the tests' sheet of eight wizard poses (tests/data/spriteeditor/make_sheets.py).
# The map "Meadow" stacks three painted layers: Ground (grass, a river with sandy banks, a stone
# road), Walls (bricks) and Props (the wizard, the rose, the logo). The sheet gives the animations
# "Sway" (all eight poses, a <SetSpeed> of 120 ms first, anchored on a hotspot at the wizard's feet)
# and "Bob" (every other pose, a hotspot on the hat's tip) in the category "Heroes".
# Usage: samples/make_sample.sh [path of qmtool]   (default: build/tools/qmtool)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
qmtool=$(realpath "${1:-$root/build/tools/qmtool}")
# Made where it lives, so that the folder the workspace remembers for its pictures is this one;
# the backups each save leaves (sample.bak, sample.ba1, ...) are removed at the end.
work="$here"
rm -f "$work/sample.qmws"
cp "$root/tests/data/tiles/landscape.pcx" "$work/landscape.pcx"
cp "$root/tests/data/spriteeditor/wizard_bob.png" "$work/wizard.png"
ws="$work/sample.qmws"

# The cells every step apart, in columns from..to and lines from..to, as COLUMN,LINE arguments.
cells() { # from_column to_column from_line to_line step
  for ((l = $3; l <= $4; l += $5)); do for ((c = $1; c <= $2; c += $5)); do printf '%d,%d ' "$c" "$l"; done; done
}
# The brush of one whole 64x64 tile of the picture, by its column and row.
tile() { printf '%d,%d,%d,%d' $((64 * $1)) $((64 * $2)) $((64 * $1 + 64)) $((64 * $2 + 64)); }

"$qmtool" tiles "$ws" "$work/landscape.pcx"
# Ground, 48 x 32 blocks: grass, then a river winding across with sand on its banks, then a road.
# shellcheck disable=SC2046 # the cell lists are meant to split into arguments
"$qmtool" paint "$ws" Ground --size 48x32 --brush "$(tile 1 0)" --at $(cells 0 40 0 24 8)
"$qmtool" paint "$ws" Ground --brush "$(tile 2 1)" --at 0,18 6,20 12,21 18,20 24,18 30,16 36,15 42,16 \
                             --brush "$(tile 2 0)" --at 0,14 6,16 12,17 18,16 24,14 30,12 36,11 42,12 \
                             --brush "$(tile 3 0)" --at 20,0 20,8 20,24
# Walls: a row of bricks along the top and a short wall by the road.
"$qmtool" paint "$ws" Walls --size 48x32 --brush 0,0,64,16 --at $(cells 0 40 0 0 8) \
                            --brush 0,0,16,64 --at 28,20
# Props: the wizard by the road, the rose in the meadow, the logo as a sign.
"$qmtool" paint "$ws" Props --size 48x32 --brush "$(tile 0 1)" --at 10,4 \
                            --brush "$(tile 1 1)" --at 34,22 --brush 192,64,256,96 --at 38,2
"$qmtool" map "$ws" Meadow --layers Ground Walls Props

"$qmtool" sheet "$work/wizard.png" --into "$ws"
"$qmtool" animation "$ws" Sway --frames wizard_1 wizard_2 wizard_3 wizard_4 wizard_5 wizard_6 wizard_7 wizard_8 \
          --speed 120 --category Heroes
"$qmtool" hotspot "$ws" Sway 24,63 --anchor
"$qmtool" animation "$ws" Bob --frames wizard_1 wizard_3 wizard_5 wizard_7 --category Heroes
"$qmtool" hotspot "$ws" Bob 24,2

rm -f "$here"/sample.ba?
"$qmtool" info "$here/sample.qmws"
