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

# The program's own process under wine, which shows its Windows path as its
# command line.
windows_exe_path() {
  local path=Z:$exe
  printf '%s' "${path//\//\\}"
}

# program_pid WINDOWS-PATH: the process whose whole command line is that
# path, if there is one.
program_pid() {
  local pid args
  while read -r pid args; do
    [ "$args" = "$1" ] && { echo "$pid"; return 0; }
  done < <(ps -eo pid=,args=)
  return 0
}
