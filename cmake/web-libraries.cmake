# The browser build's libraries, all static WebAssembly, from the prefix scripts/web-deps.sh fills
# (CMAKE_PREFIX_PATH), under the target names the Linux build gets from pkg-config, so the
# subsystem folders link the same names on every system. No GL and no EGL: the browser build
# draws with the CPU driver only.
list(GET CMAKE_PREFIX_PATH 0 WEB_DEPS)
if(NOT EXISTS ${WEB_DEPS}/lib/libSDL2.a)
  message(FATAL_ERROR "no browser libraries in '${WEB_DEPS}': run scripts/web-deps.sh (make web does)")
endif()
function(web_library name)
  cmake_parse_arguments(arg "" "" "INCLUDE;LINK" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${arg_INCLUDE}"
                                           INTERFACE_LINK_LIBRARIES "${arg_LINK}")
endfunction()
set(lib ${WEB_DEPS}/lib)
# Before emscripten's own SDL headers, which are an older SDL's.
include_directories(BEFORE SYSTEM ${WEB_DEPS}/include/SDL2 ${WEB_DEPS}/include)
web_library(PkgConfig::SDL2 INCLUDE ${WEB_DEPS}/include/SDL2 LINK ${lib}/libSDL2.a)
web_library(PkgConfig::PNG INCLUDE ${WEB_DEPS}/include LINK ${lib}/libpng16.a ${lib}/libz.a)
web_library(PkgConfig::VORBIS INCLUDE ${WEB_DEPS}/include LINK ${lib}/libvorbis.a ${lib}/libogg.a)
web_library(PkgConfig::VORBISFILE INCLUDE ${WEB_DEPS}/include LINK ${lib}/libvorbisfile.a PkgConfig::VORBIS)
web_library(PkgConfig::VORBISENC INCLUDE ${WEB_DEPS}/include LINK ${lib}/libvorbisenc.a PkgConfig::VORBIS)
web_library(PkgConfig::EGL)
web_library(OpenGL::GL)
# Failures travel as C++ exceptions (a frame that cannot be shown, a display that does not open),
# so every object is built to catch them, with WebAssembly's own exception handling: emscripten's
# older scheme sends every call that may throw through JavaScript and back, which costs code and
# time in every frame.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# WebAssembly's 128-bit SIMD, which every current browser runs, and emscripten's SSE2 header on
# it: the CPU driver's span loops take the same vector paths as on x86 and draw the same bytes
# (the integer lanes are the same arithmetic; its float lanes only scale, clamp and truncate).
add_compile_options(-msimd128 -msse2)
