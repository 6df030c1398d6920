# The game plays itself from a first start: it starts in the main menu, goes through the level
# map, the loading screen, each level and its summary, and leaves the stars of the first levels
# in the store.
#   -DCRITTERS=exe -DSTORE=critters-store -DDATA=dir -DFRAMES=n -DLEVELS=count
file(REMOVE_RECURSE ${DATA})
file(MAKE_DIRECTORY ${DATA})
set(ENV{SDL_VIDEODRIVER} dummy)
set(ENV{SDL_AUDIODRIVER} dummy)
set(ENV{ALSOFT_DRIVERS} null)
execute_process(COMMAND ${CRITTERS} --headless --autoplay --frames ${FRAMES} --data-dir ${DATA}
                        --trace ${DATA}/trace.jsonl
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "critters exited ${rc}\nstdout: ${out}\nstderr: ${err}")
endif()
# 1. It starts in the main menu.
file(STRINGS ${DATA}/trace.jsonl first LIMIT_COUNT 1)
if(NOT first MATCHES "\"menu\":{\"name\":\"MenuMain\"" OR NOT first MATCHES "\"scene\":\"Menu\"")
  message(FATAL_ERROR "the run does not start in the main menu: ${first}")
endif()
# 2. It went through the level map and the summaries (and came back to the map each time).
file(STRINGS ${DATA}/trace.jsonl maps REGEX "\"name\":\"MenuLevel\"")
file(STRINGS ${DATA}/trace.jsonl summaries REGEX "\"name\":\"MenuSummary\"")
if(NOT maps OR NOT summaries)
  message(FATAL_ERROR "the run never showed the level map or a summary")
endif()
# 3. Every one of the first levels has its star in the store.
foreach(n RANGE 1 ${LEVELS})
  execute_process(COMMAND ${STORE} get ${DATA}/data/gameData.plist StarsLevel_${n}
                  RESULT_VARIABLE src OUTPUT_VARIABLE star ERROR_VARIABLE serr)
  string(STRIP "${star}" star)
  if(NOT src EQUAL 0 OR NOT star MATCHES "^[0-9]+$")
    message(FATAL_ERROR "StarsLevel_${n} is not stored (${src}): ${star}${serr}")
  endif()
  message(STATUS "StarsLevel_${n} = ${star}")
endforeach()
