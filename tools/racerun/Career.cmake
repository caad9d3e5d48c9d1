# Plays a three-race 100cc career season once, with the auto-win switch on: an amateur event
# between the first two races, entry fees, prizes, the sponsor race's sponsor and its
# payment in the last race, the earnings statement after each race, and the class change.
#   cmake -DRACERUN=<program> -DCAREER=<file> -DLAPS=<n> -DSEED=<s> -DGEN=<file> -P Career.cmake
execute_process(COMMAND ${RACERUN} --game career --career ${CAREER} --laps ${LAPS} --seed ${SEED} --gen ${GEN}
                        --player-level 1 --auto-win
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "exit ${result}\n${out}${err}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "racerun failed")
endif()
foreach(expected "career: 4 circuits, starting cash 5000 $, qualifying 1 laps" "race 1: " "amateur offer: "
                 "  amateur event: " "amateur results:" "race 2: " "sponsor race" "  sponsor offer: " "race 3: "
                 "last of the season" "Entry fee|-100 $" "1st|+1000 $" "1st|+1200 $" "     - 1st|+" "Total|" "  cash "
                 "season end: container_championship_change_category" "class: 125cc")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the report lacks \"${expected}\"")
  endif()
endforeach()
# The amateur event comes between the first two championship races.
string(FIND "${out}" "race 2: " race2)
string(FIND "${out}" "amateur offer: " amateur)
string(FIND "${out}" "race 1: " race1)
if(NOT race1 LESS amateur OR NOT amateur LESS race2)
  message(FATAL_ERROR "the amateur event is not between the first two races")
endif()
