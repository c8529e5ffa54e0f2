# Building for the browser with Debian's emscripten: its own toolchain file, plus the dependencies'
# prefix (scripts/web-deps.sh builds build-web/deps) as a find root. Pass the prefix in
# CMAKE_PREFIX_PATH:
#   emcmake cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/emscripten.cmake \
#     -DCMAKE_PREFIX_PATH=$PWD/build-web/deps
execute_process(COMMAND em-config EMSCRIPTEN_ROOT OUTPUT_VARIABLE EMSCRIPTEN_ROOT_PATH
  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _em_config_result)
if(NOT _em_config_result EQUAL 0 OR NOT EXISTS "${EMSCRIPTEN_ROOT_PATH}/cmake/Modules/Platform/Emscripten.cmake")
  message(FATAL_ERROR "emscripten not found (em-config EMSCRIPTEN_ROOT); scripts/web-deps.sh installs it")
endif()
include("${EMSCRIPTEN_ROOT_PATH}/cmake/Modules/Platform/Emscripten.cmake")

# The toolchain finds libraries and headers only under its root paths.
list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})
# pkg-config: the prefix's own files (CMake adds CMAKE_PREFIX_PATH's) and emscripten's, never the
# host's (emcmake sets the same; this keeps a plain cmake run right too).
set(ENV{PKG_CONFIG_LIBDIR} "${EMSCRIPTEN_SYSROOT}/local/lib/pkgconfig:${EMSCRIPTEN_SYSROOT}/lib/pkgconfig")
# emscripten's optimiser runs under node with Debian's acorn, which a node that is not Debian's does
# not find on its own.
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
