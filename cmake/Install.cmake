# What `cmake --install` puts under the prefix, and the Debian package CPack makes of it.
#
#   bin/                      Tarvik, Moravel, velmor-mapgen, velmor-demo, velmor-reg, and
#                             velmor-mapgen-dem (velmor-mapgen starts it beside itself for --dem)
#   libexec/velmor/quaverel   the error reporter (the programs look for it there)
#   share/velmor/             the language resource files and the voice files (VOICE/); the
#                             programs look beside themselves first, then in ../share/velmor
#   share/applications/, share/icons/hicolor/scalable/apps/   the desktop's menu entries
#   share/man/man1/           manual pages: the command-line tools' from their --help, the
#                             two programs' written by hand (dist/)
#   share/doc/velmor/         the user's guide (Help > Contents opens it)
#
# User data and settings are never installed: each user's own live under $XDG_DATA_HOME and
# $XDG_CONFIG_HOME, which neither installing nor removing the package touches.

include(GNUInstallDirs)

set(_velmor_programs Tarvik Moravel velmor-mapgen velmor-mapgen-dem velmor-demo velmor-reg)
set(_velmor_tools velmor-mapgen velmor-mapgen-dem velmor-demo velmor-reg)

# The command-line tools answer --version with the programs' file version.
foreach(tool IN LISTS _velmor_tools)
  if(TARGET ${tool})
    target_compile_definitions(${tool} PRIVATE VELMOR_TOOL_VERSION="${VELMOR_FILE_VERSION}")
    target_include_directories(${tool} PRIVATE ${PROJECT_SOURCE_DIR}/tools)
  endif()
endforeach()

foreach(program IN LISTS _velmor_programs)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
  endif()
endforeach()
if(TARGET Quaverel)
  install(TARGETS Quaverel RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/velmor COMPONENT programs)
endif()

set(_velmor_share ${CMAKE_INSTALL_DATADIR}/velmor)
foreach(product Tarvik Moravel)
  string(TOLOWER ${product} lower)
  if(TARGET ${lower}_lang)
    install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${product}_LANG.res DESTINATION ${_velmor_share} COMPONENT programs)
  endif()
endforeach()
if(TARGET voice_files)
  install(DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/VOICE DESTINATION ${_velmor_share} COMPONENT programs
          PATTERN ".made" EXCLUDE)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/dist/tarvik.desktop ${PROJECT_SOURCE_DIR}/dist/moravel.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT programs)
install(FILES ${PROJECT_SOURCE_DIR}/dist/tarvik.svg ${PROJECT_SOURCE_DIR}/dist/moravel.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT programs)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/dist/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velmor COMPONENT programs)

# Manual pages from each tool's --help and --version (help2man), compressed as Debian keeps them.
find_program(VELMOR_HELP2MAN help2man)
find_program(VELMOR_GZIP gzip)
if(VELMOR_HELP2MAN AND VELMOR_GZIP)
  set(_velmor_pages)
  set(_velmor_man_what_velmor-mapgen "make map products from OpenStreetMap extracts")
  set(_velmor_man_what_velmor-mapgen-dem "read an elevation raster for velmor-mapgen --dem")
  set(_velmor_man_what_velmor-demo "the demo map product and checks of map products")
  set(_velmor_man_what_velmor-reg "export and import the Velmor settings as text")
  foreach(tool IN LISTS _velmor_tools)
    if(TARGET ${tool})
      set(page ${CMAKE_BINARY_DIR}/man/${tool}.1.gz)
      add_custom_command(
        OUTPUT ${page}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
        COMMAND ${VELMOR_HELP2MAN} --no-info --section=1 --name=${_velmor_man_what_${tool}}
                --output=${CMAKE_BINARY_DIR}/man/${tool}.1 $<TARGET_FILE:${tool}>
        COMMAND ${VELMOR_GZIP} -9nf ${CMAKE_BINARY_DIR}/man/${tool}.1
        DEPENDS ${tool}
        COMMENT "Manual page of ${tool}"
        VERBATIM)
      list(APPEND _velmor_pages ${page})
    endif()
  endforeach()
  # The two programs' own pages are written by hand.
  foreach(program Tarvik Moravel)
    set(page ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
    add_custom_command(
      OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/dist/${program}.1 ${CMAKE_BINARY_DIR}/man/${program}.1
      COMMAND ${VELMOR_GZIP} -9nf ${CMAKE_BINARY_DIR}/man/${program}.1
      DEPENDS ${PROJECT_SOURCE_DIR}/dist/${program}.1
      COMMENT "Manual page of ${program}"
      VERBATIM)
    list(APPEND _velmor_pages ${page})
  endforeach()
  add_custom_target(man_pages ALL DEPENDS ${_velmor_pages})
  install(FILES ${_velmor_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programs)
else()
  message(STATUS "help2man or gzip not found: no manual pages are made")
endif()

# The Debian package: `cpack -G DEB` in a release tree (make package).
set(CPACK_PACKAGE_NAME velmor)
set(CPACK_PACKAGE_VENDOR "The Velmor developers")
set(CPACK_PACKAGE_CONTACT "The Velmor developers <velmor@velmor.example>")
set(CPACK_PACKAGE_VERSION ${VELMOR_FILE_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "moving-map navigation with a GPS receiver, and its map transfer tool")
# The package's long description, lines of at most 80 characters; CPack puts the summary first.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Tarvik draws vector map products, follows a GPS receiver, calculates routes,\n"
       "guides by voice, finds addresses and keeps waypoints, routes and tracks.\n"
       "Moravel sends maps and user data to GPS units, memory cards and handhelds.\n"
       "velmor-mapgen makes map products from OpenStreetMap extracts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the programs start rather than link: the voice is played through ALSA's own library,
# which shlibdeps finds; the desktop's opener for Help is suggested.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xdg-utils")
# A native package's change log, as Debian keeps it.
set(_velmor_changelog ${CMAKE_BINARY_DIR}/package/changelog)
string(TIMESTAMP _velmor_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${_velmor_changelog}
     "velmor (${VELMOR_FILE_VERSION}) stable; urgency=medium\n\n"
     "  * Tarvik, Moravel and their tools, version ${VELMOR_FILE_VERSION}.\n\n"
     " -- ${CPACK_PACKAGE_CONTACT}  ${_velmor_changelog_date}\n")
if(VELMOR_GZIP)
  add_custom_command(OUTPUT ${_velmor_changelog}.gz
                     COMMAND ${VELMOR_GZIP} -9nkf ${_velmor_changelog}
                     DEPENDS ${_velmor_changelog}
                     COMMENT "The package's change log" VERBATIM)
  add_custom_target(package_changelog ALL DEPENDS ${_velmor_changelog}.gz)
  install(FILES ${_velmor_changelog}.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velmor COMPONENT programs)
endif()
include(CPack)
