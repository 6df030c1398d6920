# A window run with --steady (SDL's offscreen driver) advances by the fixed frame time, as a
# headless run: the same replay writes the same trace in both, touches landing where they were
# recorded. Without --steady a window run follows the clock and the traces part.
set(ENV{ALSOFT_DRIVERS} null)
set(ENV{ASAN_OPTIONS} detect_leaks=0)
set(ENV{SDL_VIDEODRIVER} dummy)
execute_process(COMMAND ${CRITTERS} --headless --scene Level_4 --frames 400 --data-dir ${DATA}-headless
                        --replay ${REPLAY} --trace ${DATA}-headless.jsonl
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the headless run failed with ${rc}")
endif()
set(ENV{SDL_VIDEODRIVER} offscreen)
execute_process(COMMAND ${CRITTERS} --steady --scene Level_4 --frames 400 --data-dir ${DATA}-window
                        --replay ${REPLAY} --trace ${DATA}-window.jsonl
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(err MATCHES "no window")
  message(STATUS "no offscreen GL here: ${err}")
  return()
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the window run failed with ${rc}: ${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DATA}-headless.jsonl ${DATA}-window.jsonl RESULT_VARIABLE diff)
if(NOT diff EQUAL 0)
  message(FATAL_ERROR "the steady window run's trace differs from the headless run's")
endif()
message(STATUS "400 frames, the same in a window and headless")
