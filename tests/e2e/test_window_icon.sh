#!/usr/bin/env bash
# The window carries the application icon (_NET_WM_ICON), embedded in the program: the run
# folder holds no icon file, and every pixel of the property is the shipped 64 x 64 icon's
# (ARGB; transparent pixels compared by their alpha only).
source "$(dirname "$0")/lib.sh"

icon=$source_dir/packaging/icons/lettrino-64.png
start_x
prepare_run
start_app
id=$(window_id)

# "_NET_WM_ICON = 64, 64, p0, p1, ..." as one number a line.
words=""
for _ in $(seq 100); do
  words=$(xprop -id "$id" -notype -f _NET_WM_ICON 32c _NET_WM_ICON 2>/dev/null | sed -n 's/^_NET_WM_ICON = //p')
  [ -n "$words" ] && break
  sleep 0.05
done
[ -n "$words" ] || fail "the window has no _NET_WM_ICON"
echo "$words" | tr ',' '\n' | tr -d ' ' >"$work/icon.words"
{ [ "$(sed -n 1p "$work/icon.words")" = 64 ] && [ "$(sed -n 2p "$work/icon.words")" = 64 ]; } ||
  fail "icon size $(sed -n 1,2p "$work/icon.words" | tr '\n' ' '), expected 64 64"
[ "$(wc -l <"$work/icon.words")" -eq $((2 + 64 * 64)) ] || fail "icon holds $(($(wc -l <"$work/icon.words") - 2)) pixels"

# The shipped icon's pixels in the same order, as "x,y: (r,g,b,a)" lines.
convert "$icon" -depth 8 txt:- | tail -n +2 | sed 's/^\([0-9]*\),\([0-9]*\): (\([0-9,]*\)).*/\1 \2 \3/' |
  tr ',' ' ' >"$work/icon.expected"
mismatch=$(paste -d' ' <(tail -n +3 "$work/icon.words") "$work/icon.expected" | awk '{
  argb = $1; x = $2; y = $3; r = $4; g = $5; b = $6; a = $7
  got_a = int(argb / 16777216) % 256; got_r = int(argb / 65536) % 256; got_g = int(argb / 256) % 256; got_b = argb % 256
  if (got_a != a || (a > 0 && (got_r != r || got_g != g || got_b != b))) {
    printf "pixel %d,%d: window %d,%d,%d,%d, icon %d,%d,%d,%d\n", x, y, got_r, got_g, got_b, got_a, r, g, b, a
    exit
  }
  if (a > 0) opaque++
} END { if (opaque < 500) printf "only %d opaque pixels: not the letter icon\n", opaque }')
[ -z "$mismatch" ] || fail "the window's icon differs from $icon: $mismatch"
# A few pixels named outright, so the check does not rest on the converter alone: the
# corner is transparent, the A's body at (14, 31) and (32, 20) is opaque #FF5555.
word() { sed -n "$((3 + $2 * 64 + $1))p" "$work/icon.words"; }
[ $(($(word 0 0) >> 24)) -eq 0 ] || fail "the icon's corner is not transparent: $(word 0 0)"
for xy in "14 31" "32 20"; do
  read -r x y <<<"$xy"
  [ "$(word "$x" "$y")" = $((0xFFFF5555)) ] || fail "icon pixel $xy is $(printf '%08X' "$(word "$x" "$y")"), expected FFFF5555"
done
note "the window carries the 64 x 64 application icon, every pixel as shipped"
