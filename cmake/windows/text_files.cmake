# Writes the text files of the Windows zip, each with CR LF line ends as
# Windows editors and `type` expect:
#   README.txt     docs/windows-readme.txt: the README for Windows users
#   LICENSE.txt    LICENSE
#   stervolr.txt   the manual page, formatted by groff as plain text: no
#                  overstrikes for bold or underlining, no escape sequences;
#                  a preface says that it is every build's page
#   examples/batch.txt  the sample batch
#
#   cmake -DSOURCE_DIR=... -DOUTPUT_DIR=... -DGROFF=... -P text_files.cmake
foreach(variable SOURCE_DIR OUTPUT_DIR GROFF)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "text_files.cmake needs -D${variable}=...")
  endif()
endforeach()

function(write_crlf text output)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${output} "${text}")
endfunction()

file(READ ${SOURCE_DIR}/docs/windows-readme.txt readme)
write_crlf("${readme}" ${OUTPUT_DIR}/README.txt)
file(READ ${SOURCE_DIR}/examples/batch.txt batch)
file(MAKE_DIRECTORY ${OUTPUT_DIR}/examples)
write_crlf("${batch}" ${OUTPUT_DIR}/examples/batch.txt)
file(READ ${SOURCE_DIR}/LICENSE licence)
write_crlf("${licence}" ${OUTPUT_DIR}/LICENSE.txt)

# Plain ASCII but for pi and the division sign, which are the report's own
# bytes, E3h and F6h of code page 437, so that the sample report reads as
# the report does (after "chcp 437" in the console). groff lays the page out
# in ASCII with a one-column stand-in for each, which no page text holds;
# the bytes take their places afterwards.
string(ASCII 227 pi_byte)
string(ASCII 246 division_byte)
set(pi_stand_in "^")
set(division_stand_in "@")
file(READ ${SOURCE_DIR}/docs/stervolr.1 page)
foreach(stand_in IN ITEMS "${pi_stand_in}" "${division_stand_in}")
  string(FIND "${page}" "${stand_in}" found)
  if(NOT found EQUAL -1)
    message(FATAL_ERROR "docs/stervolr.1 holds '${stand_in}', the stand-in of a code page 437 byte")
  endif()
endforeach()
string(REPLACE "\\(*p" "${pi_stand_in}" page "${page}")
string(REPLACE "\\(di" "${division_stand_in}" page "${page}")
file(WRITE ${OUTPUT_DIR}/stervolr.1 "${page}")
# -c: overstrikes, not escape sequences; -b, -u, -o: and no overstrikes
# either. An 80-column page, as a console window shows it.
execute_process(COMMAND ${GROFF} -t -man -Tascii -P-c -P-b -P-u -P-o -rLL=78n ${OUTPUT_DIR}/stervolr.1
                OUTPUT_VARIABLE manual RESULT_VARIABLE failed ERROR_VARIABLE complaints)
if(failed OR complaints)
  message(FATAL_ERROR "groff could not format docs/stervolr.1: ${complaints}")
endif()
# Said first: the page is every build's, and where it tells of a Linux shell
# it says so; README.txt is the Windows guide.
set(preface "This is the manual page of StervolR, the same for every build. Where it\n")
string(APPEND preface "tells of a Linux shell (printf, iconv, unix2dos, /usr/share/doc) it says\n")
string(APPEND preface "so; README.txt, beside the program, shows the Windows way (cmd,\n")
string(APPEND preface "PowerShell, the console).\n\n")
string(REPLACE "${pi_stand_in}" "${pi_byte}" manual "${manual}")
string(REPLACE "${division_stand_in}" "${division_byte}" manual "${manual}")
write_crlf("${preface}${manual}" ${OUTPUT_DIR}/stervolr.txt)
