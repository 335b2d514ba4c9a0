# Shared helpers of the Windows fault scripts, on top of tests/fault's:
# sourced, never run by itself.
#
# Each script takes three paths: the program under wine (one path, as the
# fault scripts take it), launch.exe under wine, and stervolr.exe itself,
# which launch.exe starts.
source "$(dirname "${BASH_SOURCE[0]}")/../fault/common.sh"

launcher=${2:?usage: $0 PROGRAM LAUNCHER EXE}
exe=${3:?usage: $0 PROGRAM LAUNCHER EXE}

# launch OPTION... : stervolr.exe started by launch.exe; its exit code is
# the status.
launch() {
  run_bounded "$launcher" "$@" "$exe"
}

# A word that marks this script's program among every other process: the
# program runs from a copy of stervolr.exe named after it, so that its
# command line holds it (an argument would be taken for the batch's FILE).
marker=stervolr-test-$script_name-$$-$RANDOM

# launch_marked OPTION... : the marked copy started by launch.exe in the
# background; the launcher's process id in launcher_pid.
launch_marked() {
  cp "$exe" "$work/$marker.exe"
  "$launcher" "$@" "$work/$marker.exe" &
  launcher_pid=$!
  started+=("$launcher_pid")
}

# marked_pid: the program's process under wine, the one whose command line
# holds the marker, once it is running and has written the six banner
# lines to $work/err (it writes them before its first read; a diagnostic
# may follow them); or fail.
marked_pid() {
  local pid args deadline=$((SECONDS + RUN_LIMIT))
  while [ "$SECONDS" -lt "$deadline" ]; do
    while read -r pid args; do
      if [[ $args == *"$marker"* && $args != *launch.exe* ]] &&
        [ "$(tr -cd '\n' < "$work/err" 2> /dev/null | wc -c)" -ge 6 ]; then
        started+=("$pid")
        echo "$pid"
        return 0
      fi
    done < <(ps -eo pid=,args=)
    sleep 0.05
  done
  fail "the program never started"
}
