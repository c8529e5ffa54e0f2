# web_page(TARGET DIR): links an emscripten executable as the web page's module and puts the page in
# DIR: index.html (copied from web/), intro.js and intro.wasm, nothing else. The module exports the
# calls web/index.html makes (intro_start, intro_stop, intro_escape) besides main, and keeps the
# JavaScript functions SDL2's audio calls at run time (linked out otherwise: the page would throw a
# ReferenceError and play nothing).
set(WEB_PAGE_DIR ${CMAKE_CURRENT_LIST_DIR}/../web)

function(web_page target dir)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME intro SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${dir})
  # The JavaScript names start with '$', which CMake's escaping for the Ninja generator loses on
  # the way to the shell: they go in a response file.
  set(rsp ${CMAKE_CURRENT_BINARY_DIR}/${target}-web-page.rsp)
  file(WRITE ${rsp} "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=$autoResumeAudioContext,$dynCall\n")
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    -sEXPORTED_FUNCTIONS=_main,_intro_start,_intro_stop,_intro_escape
    @${rsp})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${rsp})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${WEB_PAGE_DIR}/index.html ${dir}/index.html
    VERBATIM)
endfunction()
