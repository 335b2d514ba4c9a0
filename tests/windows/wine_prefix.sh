#!/usr/bin/env bash
# The wine prefix of a Windows build's tests:
#   wine_prefix.sh start PREFIX WINE WINESERVER   creates it, once, waits
#                                                 until it is ready, and
#                                                 starts its server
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
    # One server for the whole run, kept while it is idle: a server that
    # ends itself three seconds after its last program can do so just as
    # the next test's program connects, which then fails with "recvmsg:
    # Connection reset by peer". A run cut short leaves it for a minute.
    "$wineserver" -p60 < /dev/null > /dev/null 2>&1 || { echo "the wine server did not start in $WINEPREFIX" >&2; exit 1; }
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
