# Plays a three-race 100cc career season once: an amateur event between the first two
# races, entry fees, prizes, the earnings statement after each race, and the season end.
#   cmake -DRACERUN=<program> -DCAREER=<file> -DLAPS=<n> -DSEED=<s> -DGEN=<file> -P Career.cmake
execute_process(COMMAND ${RACERUN} --game career --career ${CAREER} --laps ${LAPS} --seed ${SEED} --gen ${GEN}
                        --player-level 1
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "exit ${result}\n${out}${err}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "racerun failed")
endif()
foreach(expected "career: 4 circuits, starting cash 5000 $" "race 1: " "amateur offer: " "  amateur event: "
                 "amateur results:" "race 2: " "sponsor race" "race 3: " "last of the season" "Entry fee|-100 $"
                 "Total|" "  cash " "season end: " "class: ")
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
