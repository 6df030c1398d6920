# Component types register themselves from static initialisers, so libraries that hold
# components are linked whole into executables: otherwise the linker drops the registrations.
# Call it last, listing libraries from the top layer down (level, flow, framework, platform),
# after every other library that depends on them, so each appears once on the link line.
function(critters_link_whole target)
  foreach(lib IN LISTS ARGN)
    target_link_libraries(${target} PRIVATE ${lib})
    set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_${lib} WHOLE_ARCHIVE)
  endforeach()
endfunction()

# Precompiled headers: the library headers nearly every file includes (through the component
# headers), parsed once for the whole build instead of once per target. A header made with a
# macro the user lacks is refused, so it is made by a target of its own that has only what every
# user has (the engine layer's public flags), and every target takes that one.
option(CRITTERS_PCH "Use precompiled headers" ON)
set(CRITTERS_PCH_HEADERS
  <algorithm> <filesystem> <functional> <map> <memory> <string> <string_view> <vector>
  <fmt/format.h> <nlohmann/json.hpp>
  "${CMAKE_SOURCE_DIR}/platform/core/Math.h")
# Makes target NAME, which compiles only the precompiled headers HEADERS..., with the usage
# flags of LIBRARIES... (linked) and of USAGE_OF (taken over without depending on it).
function(critters_pch_target name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "USAGE_OF" "HEADERS;LIBRARIES")
  set(source ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Compiled for its precompiled header only.\n")
  add_library(${name} OBJECT ${source})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES})
  if(arg_USAGE_OF)
    target_include_directories(${name} PRIVATE $<TARGET_PROPERTY:${arg_USAGE_OF},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name} PRIVATE $<TARGET_PROPERTY:${arg_USAGE_OF},INTERFACE_COMPILE_DEFINITIONS>)
  endif()
  target_precompile_headers(${name} PRIVATE ${arg_HEADERS})
endfunction()
function(critters_use_pch target)
  if(NOT CRITTERS_PCH)
    return()
  endif()
  if(NOT TARGET critters_pch)
    critters_pch_target(critters_pch HEADERS ${CRITTERS_PCH_HEADERS} USAGE_OF critters_platform)
  endif()
  target_precompile_headers(${target} REUSE_FROM critters_pch)
endfunction()
