#!/usr/bin/env bash
# The fault matrix keeps up with the host: every function of the C library
# that the host library calls is one that stervolr-under-faults wraps, or
# one of the C library's own work that reaches no system call of the
# host's (signal sets, the locale's name, errno's place). A host that comes
# to call another (a dup, an ioctl, a sigpending) fails here until the call
# is wrapped in injector.cpp and named in tests/CMakeLists.txt, or listed
# below with the reason.
#
#   covers_host_calls.sh NM LIBRARY WRAPPED...
set -u
nm=$1
library=$2
shift 2
wrapped=" $* "
# The C library's own work: the errno of this thread, the environment's
# array and its variables, signal sets, the locale's character set, asked
# at the first write to a terminal, and the string look at the locale's
# name (an optimising build makes those calls its own code; a sanitizing
# one leaves them to the library).
own_work=" __errno_location environ getenv sigemptyset sigaddset sigdelset sigfillset sigismember setlocale nl_langinfo strchr strcmp "

undefined=$("$nm" -u "$library" 2> /dev/null | awk '$1 == "U" { print $2 } NF == 1 && $1 !~ /:$/ { print $1 }' | sort -u)
if [ -z "$undefined" ]; then
  echo "$nm -u $library named no function: cannot tell what the host calls" >&2
  exit 1
fi
status=0
for name in $undefined; do
  case $name in
    _Z* | __asan* | __ubsan* | __sanitizer* | __stack_chk_fail | __gxx_personality_v0) continue ;;
  esac
  [[ $wrapped == *" $name "* || $own_work == *" $name "* ]] && continue
  echo "the host calls $name, which the fault matrix does not wrap" >&2
  status=1
done
exit $status
