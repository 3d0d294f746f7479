#!/bin/sh
# Runs a test program ($1, its arguments after it) as on a laptop at 125 %:
# 120 DPI on a 1366 x 768 screen, in a Wine virtual desktop of that size. The
# prefix's DPI (read by each Wine process as it starts) is put back after.
key='HKCU\Control Panel\Desktop'
wine reg ADD "$key" /v LogPixels /t REG_DWORD /d 120 /f >/dev/null 2>&1
wineserver -w
wine explorer /desktop=yzsmallscreen,1366x768 "$@"
rc=$?
wine reg DELETE "$key" /v LogPixels /f >/dev/null 2>&1
wineserver -w
exit $rc
