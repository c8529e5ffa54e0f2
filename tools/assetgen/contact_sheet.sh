#!/usr/bin/env bash
# Builds docs/pictures/contact_sheet.png from the committed pictures with ImageMagick, plus the two
# mock-ups of assetgen_preview (how the intro shows them) when its binary is given.
#   tools/assetgen/contact_sheet.sh [path/to/assetgen_preview]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
assets="$root/assets"
out="$root/docs/pictures/contact_sheet.png"
preview="${1:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

tile() {  # file (in assets/ unless a full path), label, extra convert options...
  local file="$1" label="$2"
  shift 2
  [[ "$file" == /* ]] || file="$assets/$file"
  convert "$file" "$@" -background '#1c1c24' -flatten "$work/$(printf '%02d' "$n").png"
  labels+=("$label")
  n=$((n + 1))
}
n=0
labels=()
tile qdx_logo_ok2.png "qdx_logo_ok2.png (shown 2.6x wide)" -scale 260%x100%
tile plasmafont.png "plasmafont.png (2x)" -scale 200%
tile plasmafont2.png "plasmafont2.png (2x)" -scale 200%
# The egg strip is 60 cells in one row: folded into four rows of 15 here.
convert "$assets/mr_egg3.png" -crop 960x64 +repage -append -scale 150% "$work/egg.png"
tile "$work/egg.png" "mr_egg3.png (folded, 1.5x)"
tile sunflower_ani1.png "sunflower_ani1.png (1.5x)" -scale 150%
tile theend.png "theend.png"
tile himmel.png "himmel.png"
tile wiese.png "wiese.png"
tile wolke.png "wolke.png (2x)" -scale 200%
tile sun.png "sun.png (2x)" -scale 200%
tile bob.png "bob.png (4x)" -scale 400%

# One montage per row, so that small pictures are not padded to the size of the largest.
row() {  # output, tile numbers...
  local dest="$1"
  shift
  local args=()
  for i in "$@"; do args+=(-label "${labels[$i]}" "$work/$(printf '%02d' "$i").png"); done
  montage "${args[@]}" -tile "$#x1" -geometry '+14+10' -background '#101018' -fill '#d0d0e0' \
    -pointsize 22 "$dest"
}
row "$work/r1.png" 0 5
row "$work/r2.png" 1 2 10
row "$work/r3.png" 3 4
row "$work/r4.png" 6 7 8 9
rows=("$work/r1.png" "$work/r2.png" "$work/r3.png" "$work/r4.png")
if [ -n "$preview" ] && [ -x "$preview" ]; then
  "$preview" "$assets" "$work"
  labels+=("the landscape finale (mock-up)" "logo, egg poses and scroller (mock-up)")
  cp "$work/preview_landscape.png" "$work/$(printf '%02d' $n).png"
  cp "$work/preview_intro.png" "$work/$(printf '%02d' $((n + 1))).png"
  row "$work/r5.png" "$n" "$((n + 1))"
  rows+=("$work/r5.png")
fi
convert "${rows[@]}" -background '#101018' -gravity center -append -resize '1600x>' "$work/sheet.png"
mkdir -p "$(dirname "$out")"
# Strip dates so the sheet only changes when the pictures do.
convert "$work/sheet.png" -strip -dither None -colors 256 -define png:exclude-chunks=date,time "PNG8:$out"
echo "wrote $out"
