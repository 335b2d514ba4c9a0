#!/usr/bin/env bash
# Standard input a terminal, typed at as on the DOS console: 3, Enter, 2,
# Enter, 5, Enter shows the cylinder's report at once, before any further
# key and long before the batch ends. Then 3, Enter, 2, Enter and one Ctrl-D
# at the start of the next line end the batch in the middle of a command:
# its missing height reads as 0 (a diagnostic says so), and the completion
# lines follow with exit code 0, as they do at the end of a file that stops
# there.
set -u
source "$(dirname "$0")/common.sh"
export LC_ALL=C

command -v script > /dev/null || fail "script(1) is needed to give the program a terminal"

# The report of the same keys from a file: the end of the data where the
# Ctrl-D comes. Its lines without CR, as the terminal shows them.
write_file "$work/in" $'3\r\n2\r\n5\r\n3\r\n2\r\n'
reference_run
tr -d '\r' < "$work/reference" > "$work/reference.lines"
[ "$(wc -l < "$work/reference.lines")" = 32 ] || fail "reference report is not 2 header, 2 x 14 cylinder and 2 completion lines"
first_report=$(sed -n 3,16p "$work/reference.lines")
# Standard error is the terminal too: the diagnostic of the missing height
# comes between the command's report and the completion lines.
MISSING='stervolr: line 4: the input ends inside command 3 (cylinder, surface area): 1 of its 2 measurements missing, taken as 0'
rest_of_report="$(sed -n 17,30p "$work/reference.lines")
$MISSING
$(sed -n 31,32p "$work/reference.lines")"

# terminal_shows TEXT: the terminal's output so far, CR left out, holds TEXT.
terminal_shows() {
  local shown
  shown=$(tr -d '\r' < "$work/terminal")
  [[ $shown == *"$1"* ]]
}

# wait_shown TEXT WHAT: until the terminal shows TEXT (or the bound passes).
wait_shown() {
  local deadline=$((SECONDS + RUN_LIMIT))
  until terminal_shows "$1"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the terminal never showed $2"
    kill -0 "$session" 2> /dev/null || terminal_shows "$1" || fail "the session ended before the terminal showed $2"
    sleep 0.01
  done
}

# The keys go to script(1), which types them on the terminal it runs the
# program on and copies what the terminal shows to its standard output.
# Held open, so that script never meets the end of its own input. Every
# wait below is bounded; script killed at the end of a failed run takes the
# terminal, and with it the program, away.
mkfifo "$work/keys"
exec 3<> "$work/keys"
printf -v command_line '%q' "$program"
script -qec "$command_line" /dev/null < "$work/keys" > "$work/terminal" 2> "$work/script_err" 3>&- &
session=$!
started+=("$session")

# The banner goes to the terminal; the header follows it once the program
# is up. The Enter key sends CR, which the terminal hands over as LF.
wait_shown "${HEADER%%$'\r'*}" "the report header"
terminal_shows "$BANNER_TITLE" || fail "the banner did not reach the terminal"
printf '3\r2\r5\r' >&3
wait_shown "$first_report" "the cylinder's report after the third Enter"
terminal_shows "** Batch completed. **" && fail "the batch ended before the end of its input"

printf '3\r2\r\004' >&3
wait_ended "$session"
wait "$session"
expect_code "batch typed on a terminal, ended by Ctrl-D" $? 0
exec 3>&-
terminal_shows "$rest_of_report" ||
  fail "the terminal did not show the second command's report and the completion lines: $(tail -c 300 "$work/terminal" | tr -d '\r')"
