#!/bin/sh
# Runs a test program as on another screen: at_dpi.sh DPI SIZE PROGRAM ARGS...
# sets the prefix's DPI (read by each Wine process as it starts), runs the
# program in a Wine virtual desktop of SIZE (1366x768; "-": the X screen),
# and puts the DPI back after.
dpi=$1 size=$2
shift 2
key='HKCU\Control Panel\Desktop'
wine reg ADD "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
wineserver -w
if [ "$size" = - ]; then
    wine "$@"
else
    wine explorer /desktop="yzscreen$size,$size" "$@"
fi
rc=$?
wine reg DELETE "$key" /v LogPixels /f >/dev/null 2>&1
wineserver -w
exit $rc
