#!/bin/sh
# Puts the symbol sets of this folder side by side in one picture, doc/symbol-sets.png: the
# map's point pictures (map_symbols_large.png, the marine templates in their placeholder
# colours) and the waypoint symbols (symbols_large.png), each picture doubled in size under its
# number. Needs ImageMagick (Debian imagemagick). Run from this folder after the picture scripts.
set -eu
out=../../../doc/symbol-sets.png
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
sheet() {
    # $1 strip, $2 count, $3 title, $4 output
    i=0
    while [ "$i" -lt "$2" ]; do
        convert "$1" -crop "24x24+$((i * 24))+0" +repage -fill white -opaque magenta -scale 200% \
            -set label "$i" "$work/p$(printf %03d "$i").png"
        i=$((i + 1))
    done
    montage "$work"/p*.png -font "$font" -pointsize 10 -tile 24x -geometry 48x48+3+3 -background white \
        -title "$3" "$4"
    rm -f "$work"/p*.png
}
sheet map_symbols_large.png 151 "Map point pictures (24 pixels, shown at twice the size)" "$work/a.png"
sheet symbols_large.png 221 "Waypoint symbols (24 pixels, shown at twice the size)" "$work/b.png"
convert "$work/a.png" "$work/b.png" -background white -gravity center -append "$out"
