# Component types register themselves from static initialisers, so libraries that hold
# components are linked whole: otherwise the linker drops the registrations.
function(critters_link_whole target)
  foreach(lib IN LISTS ARGN)
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endforeach()
endfunction()
