# The run events of src/textnum/run_events.hpp against the table of
# docs/ARCHITECTURE.md: every hook of the struct RunEvents has a row, and
# every row is a hook, so that the map of the core's hooks cannot drift.
#
#   cmake -DPROJECT_DIR=CHECKOUT -P tests/build/run_events_map.cmake
cmake_minimum_required(VERSION 3.21)
if(NOT PROJECT_DIR)
  message(FATAL_ERROR "run_events_map: give -DPROJECT_DIR=the checkout")
endif()

# The hooks: the members "RESULT (*NAME)(...)" of the struct.
file(READ ${PROJECT_DIR}/src/textnum/run_events.hpp header)
string(REGEX MATCHALL "\\(\\*[a-z_]+\\)" members "${header}")
set(hooks "")
foreach(member IN LISTS members)
  string(REGEX REPLACE "[(*)]" "" name "${member}")
  list(APPEND hooks ${name})
endforeach()
if(NOT hooks)
  message(FATAL_ERROR "run_events_map: no hook found in src/textnum/run_events.hpp")
endif()

# The rows between the markers: "| `name` | ... |".
file(STRINGS ${PROJECT_DIR}/docs/ARCHITECTURE.md map_lines)
set(in_table FALSE)
set(rows "")
foreach(line IN LISTS map_lines)
  if(line MATCHES "<!-- run events: begin -->")
    set(in_table TRUE)
  elseif(line MATCHES "<!-- run events: end -->")
    set(in_table FALSE)
  elseif(in_table AND line MATCHES "^\\|[ ]*`([a-z_]+)`")
    list(APPEND rows ${CMAKE_MATCH_1})
  endif()
endforeach()

set(problems "")
foreach(hook IN LISTS hooks)
  if(NOT hook IN_LIST rows)
    list(APPEND problems "the hook ${hook} has no row in the run events' table")
  endif()
endforeach()
foreach(row IN LISTS rows)
  if(NOT row IN_LIST hooks)
    list(APPEND problems "the row ${row} is no hook of RunEvents")
  endif()
endforeach()
if(problems)
  string(REPLACE ";" "\n  " listed "${problems}")
  message(FATAL_ERROR "run_events_map: docs/ARCHITECTURE.md and src/textnum/run_events.hpp differ:\n  ${listed}")
endif()
message(STATUS "run_events_map: every hook of RunEvents has its row, and every row is one")
