# velmor_language_file(<program> SOURCE_DIR <dir>): compiles the sources (*.vrc) of a language
# resource file into bin/<program>_LANG.res with the program's version block, and rebuilds it
# whenever any file below the folder changes (bitmaps and schemas included). Target:
# <program in lower case>_lang, built by default.

function(velmor_language_file program)
  cmake_parse_arguments(ARG "" "SOURCE_DIR" "" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_SOURCE_DIR}/*.vrc)
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${ARG_SOURCE_DIR}/*)
  list(SORT sources)
  if(NOT sources)
    message(FATAL_ERROR "velmor_language_file: no *.vrc sources in ${ARG_SOURCE_DIR}")
  endif()
  velmor_version_arguments(args ${program})
  set(output ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${program}_LANG.res)
  string(TOLOWER ${program} lower)
  add_custom_command(
    OUTPUT ${output}
    COMMAND velmor-rescomp compile -o ${output} ${args} ${sources}
    DEPENDS velmor-rescomp ${inputs}
    COMMENT "Language resource file ${program}_LANG.res"
    VERBATIM)
  add_custom_target(${lower}_lang ALL DEPENDS ${output})
endfunction()
