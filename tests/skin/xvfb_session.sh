#!/usr/bin/env bash
# The program under a private X server without a window manager: window
# geometry, a click through a see-through pixel, dragging with the left
# button only, the about box and the splash, closing and the saved settings,
# a saved place off every screen, a start with a design file, and the error
# box for a file that is no design, painted over the main window.
# Usage: xvfb_session.sh path/to/brevolin [screenshot-folder]
set -euo pipefail

if [ -z "${BREVOLIN_XVFB_BOUNDED:-}" ]; then
    BREVOLIN_XVFB_BOUNDED=1 exec timeout --kill-after=5 120 bash "$0" "$@"
fi

exe=$(readlink -f "$1")
shots=${2:-}
[ -x "$exe" ] || { echo "not an executable: $1" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 124' TERM INT

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "-- $*"; }

# Xvfb picks a free display number itself and writes it to fd 5; a white
# root shows the black outlines of the frame in the screenshots; no reset
# when the last client leaves, so the next run of the program finds it ready.
Xvfb -displayfd 5 -screen 0 1280x1024x24 -wr -nolisten tcp -noreset 5>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(tr -d '\n' <"$work/display")"
step "X server on $DISPLAY"

mkdir -p "$work/home" "$work/config" "$work/run"
chmod 700 "$work/run"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
export QT_QPA_PLATFORM=xcb
unset SESSION_MANAGER

"$exe" >"$work/app.log" 2>&1 &
app_pid=$!

visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }
wait_for() { # name seconds -> window id
    local id=""
    for _ in $(seq $(( $2 * 10 ))); do
        id=$(visible "$1") && [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
wait_gone() { # name seconds
    for _ in $(seq $(( $2 * 10 ))); do
        [ -z "$(visible "$1")" ] && return 0
        sleep 0.1
    done
    return 1
}
geometry() { # id -> "x y w h"
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
        /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}
pointer_to() { # x y; --sync would wait for a motion that never comes if already there
    eval "$(xdotool getmouselocation --shell)"
    if [ "$X" != "$1" ] || [ "$Y" != "$2" ]; then xdotool mousemove --sync "$1" "$2"; fi
}
window_at() { # x y -> id of the top-level window under that screen point
    pointer_to "$1" "$2"
    eval "$(xdotool getmouselocation --shell)"
    echo "$WINDOW"
}
close_by_x() { # x y "what": clicks the main X at the window's x,y and waits for the end
    pointer_to $(($1 + 764)) $(($2 + 45))
    xdotool click 1
    for _ in $(seq 100); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$app_pid" 2>/dev/null && fail "$3 did not end after its X"
    wait "$app_pid" || fail "$3 ended with status $?"
    app_pid=""
}
yellow_pixels() {
    import -window root "$work/shot.png"
    [ -n "$shots" ] && cp "$work/shot.png" "$shots/$1.png"
    convert "$work/shot.png" -fill black +opaque '#FFFF00' -fill white -opaque '#FFFF00' \
        -format '%[fx:round(mean*w*h)]' info:
}

main_id=$(wait_for '^Brevolin$' 20) || fail "main window did not appear: $(cat "$work/app.log")"
read -r mx my mw mh < <(geometry "$main_id")
step "main window $main_id at $mx,$my size ${mw}x$mh"
[ "$mw" = 788 ] && [ "$mh" = 596 ] || fail "main window is ${mw}x$mh, not 788x596"
[ "$mx" = 134 ] && [ "$my" = 74 ] || fail "first run should open at 134,74, not $mx,$my"

# The first run's splash counts down 48 ticks of 12 ms.
wait_gone '^Brevolin splash$' 10 || fail "start-up splash did not close by itself"
[ -n "$shots" ] && mkdir -p "$shots"
n=$(yellow_pixels main)
[ "$n" = 0 ] || fail "$n yellow pixels show around the main window"

# See-through above the title bar, beside the logo; solid on the title bar.
[ "$(window_at $((mx + 600)) $((my + 10)))" != "$main_id" ] ||
    fail "the see-through strip above the title bar takes the pointer"
[ "$(window_at $((mx + 1)) $((my + 33)))" != "$main_id" ] ||
    fail "the pixel outside the title bar's rounded corner takes the pointer"
[ "$(window_at $((mx + 400)) $((my + 42)))" = "$main_id" ] ||
    fail "the title bar does not take the pointer"

# Left-button drag on the title bar moves the window by the pointer's way.
pointer_to $((mx + 400)) $((my + 42))
xdotool mousedown 1
sleep 0.2
for i in 1 2 3 4 5; do
    xdotool mousemove --sync $((mx + 400 + 12 * i)) $((my + 42 + 8 * i))
    sleep 0.05
done
xdotool mouseup 1
sleep 0.3
read -r nx ny _ _ < <(geometry "$main_id")
step "after a left drag by 60,40: $nx,$ny"
[ "$nx" = $((mx + 60)) ] && [ "$ny" = $((my + 40)) ] || fail "left drag moved the window to $nx,$ny"
mx=$nx my=$ny

# The right button does not drag.
pointer_to $((mx + 400)) $((my + 42))
xdotool mousedown 3
sleep 0.2
xdotool mousemove --sync $((mx + 470)) $((my + 90))
sleep 0.1
xdotool mouseup 3
sleep 0.3
read -r nx ny _ _ < <(geometry "$main_id")
[ "$nx" = "$mx" ] && [ "$ny" = "$my" ] || fail "right drag moved the window to $nx,$ny"

# "?" opens the about box beside the main window.
pointer_to $((mx + 745)) $((my + 45))
xdotool click 1
about_id=$(wait_for '^About Brevolin$' 10) || fail "the about box did not open"
sleep 0.3
read -r ax ay aw ah < <(geometry "$about_id")
step "about box at $ax,$ay size ${aw}x$ah"
[ "$ax" = $((mx + 400)) ] && [ "$ay" = $((my + 42)) ] || fail "about box at $ax,$ay"
[ "$aw" = 386 ] && [ "$ah" = 529 ] || fail "about box is ${aw}x$ah"
n=$(yellow_pixels about)
[ "$n" = 0 ] || fail "$n yellow pixels show with the about box open"
[ "$(window_at $((ax + 300)) $((ay + 10)))" != "$about_id" ] ||
    fail "the see-through top of the about box takes the pointer"

# Drag the about box by its frame, then "?" puts it back.
pointer_to $((ax + 200)) $((ay + 150))
xdotool mousedown 1
sleep 0.2
for i in 1 2 3 4; do
    xdotool mousemove --sync $((ax + 200 - 20 * i)) $((ay + 150 + 10 * i))
    sleep 0.05
done
xdotool mouseup 1
sleep 0.3
read -r bx by _ _ < <(geometry "$about_id")
[ "$bx" = $((ax - 80)) ] && [ "$by" = $((ay + 40)) ] || fail "about drag moved it to $bx,$by"
pointer_to $((mx + 745)) $((my + 45))
xdotool click 1
sleep 0.5
about_id=$(wait_for '^About Brevolin$' 5) || fail "the about box vanished"
read -r bx by _ _ < <(geometry "$about_id")
[ "$bx" = $((mx + 400)) ] && [ "$by" = $((my + 42)) ] || fail "\"?\" left the about box at $bx,$by"

# Double-click on the art credit: the splash again, beside the main window.
pointer_to $((ax + 40)) $((ay + 115))
xdotool click --repeat 2 --delay 80 1
splash_id=$(wait_for '^Brevolin splash$' 5) || fail "the art credit did not bring the splash back"
sleep 0.3
read -r sx sy _ _ < <(geometry "$splash_id")
[ "$sx" = $((mx + 100)) ] && [ "$sy" = $((my + 100)) ] || fail "splash at $sx,$sy"
n=$(yellow_pixels splash)
[ "$n" = 0 ] || fail "$n yellow pixels show with the splash open"
# A click on the picture closes it at once.
pointer_to $((sx + 266)) $((sy + 186))
xdotool click 1
wait_gone '^Brevolin splash$' 2 || fail "a click did not close the splash"

# The about box's "X" hides it.
pointer_to $((ax + 361)) $((ay + 46))
xdotool click 1
wait_gone '^About Brevolin$' 3 || fail "the about box's X did not close it"

# The main "X" ends the program, which saves its place and run counter.
close_by_x "$mx" "$my" "the program"
conf="$XDG_CONFIG_HOME/Brevolin/Brevolin.conf"
[ -f "$conf" ] || fail "no settings written to $conf"
for key in "xpos=$mx" "ypos=$my" "runcount=0"; do
    grep -Eq "(^|[\\\\/])$key\$" "$conf" || fail "$key not saved: $(cat "$conf")"
done
step "settings saved: $(tr '\n' ' ' <"$conf")"

# A saved place off every screen: the window and its splash open at the
# designed place instead, where the title bar can be grabbed.
sed -i -E 's/(^|[\\/])xpos=.*/\1xpos=-5000/; s/(^|[\\/])ypos=.*/\1ypos=5000/' "$conf"
"$exe" >"$work/app2.log" 2>&1 &
app_pid=$!
main_id=$(wait_for '^Brevolin$' 20) || fail "main window did not appear again: $(cat "$work/app2.log")"
read -r mx my _ _ < <(geometry "$main_id")
step "saved -5000,5000: main window at $mx,$my"
[ "$mx" = 134 ] && [ "$my" = 74 ] || fail "an off-screen place opened the window at $mx,$my"
splash_id=$(wait_for '^Brevolin splash$' 5) || fail "no splash on the second run"
read -r sx sy _ _ < <(geometry "$splash_id")
[ "$sx" = 234 ] && [ "$sy" = 174 ] || fail "second run's splash at $sx,$sy"
close_by_x "$mx" "$my" "the second run"
# Started with a design file, as the menu entry does for a .brevolin file:
# the window opens on that design and names it in its title.
if [ -n "${BREVOLIN_CLI:-}" ]; then
    "$BREVOLIN_CLI" --wave 3,phases=2 --points 64 --save-design "$work/start.brevolin" -o /dev/null \
        || fail "the generator did not write a design"
    "$exe" "$work/start.brevolin" >"$work/app3.log" 2>&1 &
    app_pid=$!
    main_id=$(wait_for '^Brevolin - start[.]brevolin$' 20) \
        || fail "no window named for the design: $(cat "$work/app3.log")"
    step "started with a design: $(xdotool getwindowname "$main_id")"
    read -r mx my _ _ < <(geometry "$main_id")
    # An unchanged design closes without asking.
    close_by_x "$mx" "$my" "the run with a design"
fi

# A file that is no design: the error box over the main window paints on
# the screen (not black where it lies over the shaped window) and names it.
printf '{' >"$work/broken.brevolin"
"$exe" "$work/broken.brevolin" >"$work/app4.log" 2>&1 &
app_pid=$!
main_id=$(wait_for '^Brevolin$' 20) || fail "main window did not appear: $(cat "$work/app4.log")"
box_id=""
for _ in $(seq 100); do
    for id in $(xdotool search --onlyvisible --name '^Brevolin$' 2>/dev/null); do
        read -r _ _ bw bh < <(geometry "$id")
        [ "$bw" != 788 ] && box_id=$id
    done
    [ -n "$box_id" ] && break
    sleep 0.1
done
[ -n "$box_id" ] || fail "no error box for a file that is no design"
sleep 1
read -r bx by bw bh < <(geometry "$box_id")
read -r mx my _ _ < <(geometry "$main_id")
step "error box $box_id at $bx,$by size ${bw}x$bh over the main window at $mx,$my"
import -window root -crop "${bw}x${bh}+${bx}+${by}" "$work/box.png"
[ -n "$shots" ] && cp "$work/box.png" "$shots/error-box.png"
# The box's face is light; a box left unpainted shows black.
black=$(convert "$work/box.png" -fill white +opaque black -format '%[fx:round(100*(1-mean))]' info:)
light=$(convert "$work/box.png" -colorspace Gray -format '%[fx:round(100*mean)]' info:)
step "error box: ${black}% black, brightness ${light}%"
[ "$black" -lt 20 ] && [ "$light" -gt 60 ] || fail "the error box is not painted: ${black}% black"
xdotool key Return
wait_gone_id() { for _ in $(seq 50); do xwininfo -id "$1" >/dev/null 2>&1 || return 0
    xwininfo -id "$1" | grep -q IsViewable || return 0; sleep 0.1; done; return 1; }
wait_gone_id "$box_id" || fail "Return did not close the error box"
close_by_x "$mx" "$my" "the run with a broken design"
echo "PASS"
