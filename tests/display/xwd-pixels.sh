# Reading pixels of a window dump made by xwd (sourced by the display tests;
# coreutils and awk only). Xvfb's 24-bit screens give 32-bit ZPixmap dumps:
# a big-endian header, a colour map, then rows of bytes_per_line bytes.

xwd_field() { od -An -tu1 -j "$2" -N4 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'; }

# xwd_colours FILE X Y W H: the colour of every pixel in the rectangle as
# RRGGBB, one per line, row by row.
xwd_colours() {
    local file="$1" x="$2" y="$3" w="$4" h="$5"
    local header order bytes line colours row
    header=$(xwd_field "$file" 0)
    order=$(xwd_field "$file" 28)   # 0: least significant byte first
    bytes=$(( $(xwd_field "$file" 44) / 8 ))
    line=$(xwd_field "$file" 48)
    colours=$(xwd_field "$file" 76)
    for ((row = y; row < y + h; ++row)); do
        od -An -v -tx1 -w"$bytes" -j $((header + colours * 12 + row * line + x * bytes)) -N $((w * bytes)) "$file"
    done | awk -v order="$order" '{ print (order == 0) ? $3 $2 $1 : $1 $2 $3 }'
}

xwd_pixel() { xwd_colours "$1" "$2" "$3" 1 1; }

# xwd_extent FILE X Y W H RRGGBB: "count left right" of the pixels of exactly
# that colour in the rectangle (left and right -1 when there are none).
xwd_extent() {
    xwd_colours "$1" "$2" "$3" "$4" "$5" | awk -v x0="$2" -v w="$4" -v c="$6" '
        $1 == c { x = x0 + (NR - 1) % w; n++; if (left == "" || x < left) left = x; if (x > right) right = x }
        END { print n + 0, (n ? left : -1), (n ? right : -1) }'
}
