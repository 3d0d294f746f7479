#!/usr/bin/env bash
# Pictures of the program at other scales: for each DPI (default 96 120 144
# 192) the program opens in a Wine virtual desktop of the given size; the
# desktop is saved as build/screenshots/dpi-<DPI>-<size>[-<locale>].png, and
# once more with the help window open (...-help.png).
#   YZ_SHOT_SIZE    the desktop's size (default: large enough for the DPI)
#   YZ_SHOT_LOCALE  the locale to start in (C.UTF-8: a Windows of another language)
# Usage: scripts/screenshots_dpi.sh [DPI...]
set -euo pipefail
. "$(dirname "$0")/env.sh"
[ -n "${YZ_SHOT_LOCALE:-}" ] && export LC_ALL=$YZ_SHOT_LOCALE

exe=$YZ_BUILD_ROOT/win/YanzhouCombiner.exe
[ -f "$exe" ] || { echo "Build first: $exe is missing" >&2; exit 1; }
outdir=$YZ_BUILD_ROOT/screenshots
mkdir -p "$outdir"

app_pid=
restore_dpi() { wine reg DELETE 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1 || true; }
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    wineserver -k 2>/dev/null || true
    restore_dpi
    yz_stop_xvfb
}
trap cleanup EXIT

# The X screen holds the largest desktop.
yz_start_xvfb 1600x1600

dpis=("$@")
[ ${#dpis[@]} -gt 0 ] || dpis=(96 120 144 192)
# A side of the desktop at the DPI being shot, at most the X screen's.
fit() { local n=$(($1 * dpi / 96)); echo $((n > 1600 ? 1600 : n)); }
for dpi in "${dpis[@]}"; do
    size=${YZ_SHOT_SIZE:-$(fit 1100)x$(fit 1000)}
    wine reg ADD 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
    wineserver -w
    name=yzdpi$dpi
    wine explorer /desktop=$name,$size "$exe" &
    app_pid=$!
    for _ in $(seq 100); do
        xdotool search --name "$name" >/dev/null 2>&1 && break
        sleep 0.2
    done
    sleep 6   # start-up and painting
    desk=$(xdotool search --name "$name" | head -n1)
    base=$outdir/dpi-$dpi-$size${YZ_SHOT_LOCALE:+-${YZ_SHOT_LOCALE%%.*}}
    import -display "$DISPLAY" -window "$desk" "$base.png"
    echo "Saved $base.png"
    # The help window: a press on the green label "说明", found by its colour.
    at=$(convert "$base.png" txt:- | grep -m1 -i '#008000' | cut -d: -f1 || true)
    if [ -n "$at" ]; then
        xdotool mousemove --window "$desk" "${at%,*}" "${at#*,}" click 1
        sleep 3
        import -display "$DISPLAY" -window "$desk" "$base-help.png"
        echo "Saved $base-help.png"
    fi
    kill "$app_pid" 2>/dev/null || true
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    app_pid=
done
