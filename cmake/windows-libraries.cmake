# The Windows build's libraries, all static, from the prefix scripts/windows-deps.sh fills
# (CMAKE_PREFIX_PATH), under the target names the Linux build gets from pkg-config, so the
# subsystem folders link the same names on both systems.
list(GET CMAKE_PREFIX_PATH 0 WINDOWS_DEPS)
if(NOT EXISTS ${WINDOWS_DEPS}/lib/libSDL2.a)
  message(FATAL_ERROR "no Windows libraries in '${WINDOWS_DEPS}': run scripts/windows-deps.sh (make windows does)")
endif()
function(windows_library name)
  cmake_parse_arguments(arg "" "" "INCLUDE;LINK" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${arg_INCLUDE}"
                                           INTERFACE_LINK_LIBRARIES "${arg_LINK}")
endfunction()
set(lib ${WINDOWS_DEPS}/lib)
windows_library(PkgConfig::SDL2 INCLUDE ${WINDOWS_DEPS}/include/SDL2
  LINK ${lib}/libSDL2.a setupapi winmm imm32 version oleaut32 ole32 gdi32 user32 kernel32 shell32 advapi32 cfgmgr32 uuid)
windows_library(PkgConfig::PNG INCLUDE ${WINDOWS_DEPS}/include LINK ${lib}/libpng16.a ${lib}/libz.a)
windows_library(PkgConfig::VORBIS INCLUDE ${WINDOWS_DEPS}/include LINK ${lib}/libvorbis.a ${lib}/libogg.a)
windows_library(PkgConfig::VORBISFILE INCLUDE ${WINDOWS_DEPS}/include LINK ${lib}/libvorbisfile.a PkgConfig::VORBIS)
windows_library(PkgConfig::VORBISENC INCLUDE ${WINDOWS_DEPS}/include LINK ${lib}/libvorbisenc.a PkgConfig::VORBIS)
# The offscreen back end is not built for Windows; opengl32 is Windows' own.
windows_library(PkgConfig::EGL)
windows_library(OpenGL::GL LINK opengl32)
# Every program carries its C++ runtime, libgcc and winpthread inside: no DLL beside it.
add_link_options(-static)
