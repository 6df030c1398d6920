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
# headers), parsed once per target instead of once per file.
option(CRITTERS_PCH "Use precompiled headers" ON)
function(critters_use_pch target)
  if(NOT CRITTERS_PCH)
    return()
  endif()
  target_precompile_headers(${target} PRIVATE
    <algorithm> <filesystem> <functional> <map> <memory> <string> <string_view> <vector>
    <fmt/format.h> <nlohmann/json.hpp>
    "${CMAKE_SOURCE_DIR}/platform/core/Math.h")
endfunction()
