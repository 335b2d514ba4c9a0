#!/usr/bin/env bash
# The wine prefix of a Windows build's tests:
#   wine_prefix.sh start PREFIX WINE WINESERVER   creates it, once, and waits
#                                                 until it is ready
#   wine_prefix.sh stop PREFIX WINE WINESERVER    ends its server and every
#                                                 process still in it
# Creating it while tests start programs in it would race: the tests wait
# for this (a CTest fixture).
set -u
action=${1:?usage: $0 start|stop PREFIX WINE WINESERVER}
export WINEPREFIX=${2:?prefix}
wine=${3:?wine}
wineserver=${4:?wineserver}
export WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=

case $action in
  start)
    "$wine" wineboot -i > /dev/null 2>&1 < /dev/null || { echo "wineboot failed in $WINEPREFIX" >&2; exit 1; }
    "$wineserver" -w
    [ -f "$WINEPREFIX/system.reg" ] || { echo "no prefix made in $WINEPREFIX" >&2; exit 1; }
    ;;
  stop)
    "$wineserver" -k 2> /dev/null
    exit 0
    ;;
  *)
    echo "usage: $0 start|stop PREFIX WINE WINESERVER" >&2
    exit 2
    ;;
esac
