# The web build's libraries: built for emscripten by scripts/web-deps into one folder
# (CRITTERS_WEB_DEPS, its prefix/), under the same target names as the desktop's packages.
# OpenGL (WebGL 2), OpenAL (Web Audio) and web requests (fetch) come with emscripten.
set(CRITTERS_WEB_DEPS "$ENV{HOME}/.cache/critters-web-deps" CACHE PATH "Folder scripts/web-deps built into")
set(_web "${CRITTERS_WEB_DEPS}/prefix")
if(NOT EXISTS "${_web}/lib/libcrypto.a")
  message(FATAL_ERROR "The web build's libraries are missing in ${_web}: run scripts/web-deps")
endif()

function(critters_web_library target)
  cmake_parse_arguments(W "" "" "LIBS;INCLUDES;DEFINES" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(_libs)
  foreach(l IN LISTS W_LIBS)
    list(APPEND _libs "${_web}/lib/${l}")
  endforeach()
  set(_inc "${_web}/include")
  foreach(i IN LISTS W_INCLUDES)
    list(APPEND _inc "${_web}/include/${i}")
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${_libs}" INTERFACE_INCLUDE_DIRECTORIES "${_inc}"
                                             INTERFACE_COMPILE_DEFINITIONS "${W_DEFINES}")
endfunction()

critters_web_library(fmt::fmt LIBS libfmt.a)
critters_web_library(spdlog::spdlog_header_only DEFINES SPDLOG_FMT_EXTERNAL SPDLOG_HEADER_ONLY SPDLOG_NO_THREAD_ID)
critters_web_library(nlohmann_json::nlohmann_json)
critters_web_library(pugixml::pugixml LIBS libpugixml.a)
critters_web_library(CLI11::CLI11)
critters_web_library(glm::glm)
critters_web_library(SDL2::SDL2 LIBS libSDL2.a INCLUDES SDL2)
critters_web_library(PkgConfig::STB LIBS libstb.a INCLUDES stb)
critters_web_library(OpenSSL::Crypto LIBS libcrypto.a)
critters_web_library(ZLIB::ZLIB LIBS libz.a)
critters_web_library(PNG::PNG LIBS libpng16.a)
critters_web_library(Freetype::Freetype LIBS libfreetype.a INCLUDES freetype2)
critters_web_library(PkgConfig::BULLET LIBS libBulletDynamics.a libBulletCollision.a libLinearMath.a INCLUDES bullet)
# Supplied by emscripten itself.
add_library(PkgConfig::EPOXY INTERFACE IMPORTED GLOBAL)
add_library(CURL::libcurl INTERFACE IMPORTED GLOBAL)
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
add_library(OpenAL::OpenAL INTERFACE IMPORTED GLOBAL)
set_target_properties(OpenAL::OpenAL PROPERTIES INTERFACE_LINK_LIBRARIES "-lopenal")

# The component libraries are linked whole (critters_link_whole); CMake knows how for the
# desktop's linkers, and wasm-ld takes the same switches.
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

# Floating-point <charconv>, which this emscripten's libc++ lacks (web/compat/FloatCharconv.h).
add_compile_options("SHELL:-include ${CMAKE_SOURCE_DIR}/web/compat/FloatCharconv.h")
