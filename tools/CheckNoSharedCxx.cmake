# Fails when the program FILE still loads a shared C++ runtime or fmt (critters-store links
# both in statically; loading a second copy would be a fault).
execute_process(COMMAND readelf -d "${FILE}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${FILE}")
endif()
if(dynamic MATCHES "NEEDED[^\n]*(libstdc\\+\\+|libfmt)")
  message(FATAL_ERROR "${FILE} still needs ${CMAKE_MATCH_1}: it would load two C++ runtimes")
endif()
