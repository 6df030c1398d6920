# --print-stars reads the save game: nothing on a fresh one; after Level_4 has been won by its
# replay and the summary has stored the star (the run goes on past the level's end), a star.
set(ENV{SDL_VIDEODRIVER} dummy)
set(ENV{ALSOFT_DRIVERS} null)
file(REMOVE_RECURSE ${DATA})
execute_process(COMMAND ${CRITTERS} --headless --print-stars --data-dir ${DATA}
                RESULT_VARIABLE rc OUTPUT_VARIABLE before ERROR_QUIET)
if(NOT rc EQUAL 0 OR NOT before MATCHES "(^|\n)stars Level_4 0\n")
  message(FATAL_ERROR "a fresh save game: ${rc}\n${before}")
endif()
execute_process(COMMAND ${CRITTERS} --headless --scene Level_4 --frames 1500 --data-dir ${DATA} --replay ${REPLAY}
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the level run failed with ${rc}")
endif()
execute_process(COMMAND ${CRITTERS} --headless --print-stars --data-dir ${DATA}
                RESULT_VARIABLE rc OUTPUT_VARIABLE after ERROR_QUIET)
if(NOT rc EQUAL 0 OR NOT after MATCHES "(^|\n)stars Level_4 [123]\n" OR NOT after MATCHES "(^|\n)stars Level_5 0\n")
  message(FATAL_ERROR "after the won level: ${rc}\n${after}")
endif()
message(STATUS "stored star read back")
