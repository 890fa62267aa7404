# Settings every target gets by what it is, given at the end of the configuration (when every
# target exists) by velmor_finish_targets(), which the top-level CMakeLists.txt defers. A new
# library or test program only has to be an ordinary add_library()/add_executable() with its
# target_link_libraries(); it then gets:
#
#   - a unity build (CMAKE_UNITY_BUILD, Toolchain.cmake), batch size VELMOR_UNITY_BATCH or its own
#     velmor_unity_batch(<target> <size>);
#   - a precompiled header shared with the targets of its kind (REUSE_FROM), chosen by where it
#     lives and what it links:
#       libraries below src/ and tools/, fuzz targets: the standard library, or Qt Widgets when
#                                                      they link Qt6::Widgets (one of each for the
#                                                      targets with coverage and those without);
#       targets below tests/ that link GoogleTest:     GoogleTest and the standard library, or
#                                                      GoogleTest and Qt when they link Qt6::Widgets;
#   - in a fuzz tree (VELMOR_FUZZ), -fsanitize=fuzzer-no-link for the programs of fuzz/ and the
#     libraries below src/ and tools/ that they link, so that the fuzz targets see the coverage
#     of what they run (the test programs and the other libraries are compiled without it).
#
# A precompiled header fits only compiles with the same language flags, so a target that compiles
# with flags of its own (another C++ standard, -fno-exceptions, another optimisation level or
# sanitizer) keeps out of the shared one with the target property VELMOR_NO_PCH; so does a target
# whose files must each compile alone (see tests/xml, the header checks).

# velmor_unity_batch(<target> <size>): the number of sources in one unity batch of the target
# (0: all of them in one).
function(velmor_unity_batch target size)
  set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE ${size})
endfunction()

# Headers of the shared precompiled headers. Only headers every compiler of the tree finds.
set(VELMOR_PCH_STD_HEADERS
  <algorithm> <array> <atomic> <cctype> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib>
  <cstring> <exception> <functional> <iterator> <limits> <map> <memory> <mutex> <optional> <set>
  <sstream> <stdexcept> <string> <string_view> <system_error> <tuple> <type_traits> <unordered_map>
  <utility> <vector>)
set(VELMOR_PCH_QT_HEADERS
  <QAbstractButton> <QAbstractItemView> <QAction> <QApplication> <QCheckBox> <QCloseEvent>
  <QComboBox> <QCoreApplication> <QCursor> <QDir> <QElapsedTimer> <QEvent> <QEventLoop> <QFont>
  <QFontMetrics> <QGroupBox> <QGuiApplication> <QHeaderView> <QImage> <QKeyEvent> <QLabel>
  <QLineEdit> <QListWidget> <QMenu> <QMessageBox> <QMouseEvent> <QObject> <QPainter> <QPainterPath>
  <QPlainTextEdit> <QPointer> <QPolygon> <QProgressBar> <QPushButton> <QRadioButton> <QRegion>
  <QScreen> <QScrollBar> <QSpinBox> <QSplitter> <QString> <QTabBar> <QThread> <QTimer> <QToolBar>
  <QTreeWidget> <QWidget>)
set(VELMOR_PCH_GTEST_HEADERS <gtest/gtest.h>)

# Every build-system target below <dir>, into out_var.
function(_velmor_all_targets dir out_var)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _velmor_all_targets(${sub} sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out_var} ${targets} PARENT_SCOPE)
endfunction()

# The targets <target> links, directly or through others (imported ones included), into out_var.
function(_velmor_link_closure target out_var)
  set(seen)
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue item)
    # $<LINK_ONLY:x> and the like: the target named inside.
    string(REGEX REPLACE "^\\$<[A-Z_]+:(.*)>$" "\\1" item "${item}")
    if(NOT TARGET "${item}")
      continue()
    endif()
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      set(item ${aliased})
    endif()
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(imported ${item} IMPORTED)
    get_target_property(type ${item} TYPE)
    if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${item} LINK_LIBRARIES)
      if(direct)
        list(APPEND queue ${direct})
      endif()
    endif()
    get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND queue ${interface})
    endif()
  endwhile()
  set(${out_var} ${seen} PARENT_SCOPE)
endfunction()

function(_velmor_links_any closure out_var)
  set(${out_var} FALSE PARENT_SCOPE)
  foreach(name ${ARGN})
    if(TARGET ${name})
      get_target_property(aliased ${name} ALIASED_TARGET)
      if(aliased)
        set(name ${aliased})
      endif()
      if(name IN_LIST closure)
        set(${out_var} TRUE PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
endfunction()

# An object library that owns one shared precompiled header: the given headers, the common
# compile options of the tree, and the usage requirements of the libraries given.
function(_velmor_pch_owner name coverage headers)
  set(source ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Owner of a shared precompiled header.\n")
  add_library(${name} OBJECT ${source})
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  # C++ only: a C file of a target compiles without the shared header.
  list(TRANSFORM headers REPLACE "^(.+)$" "$<$<COMPILE_LANGUAGE:CXX>:\\1>")
  target_precompile_headers(${name} PRIVATE ${headers})
  target_link_libraries(${name} PRIVATE ${ARGN})
  if(coverage)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link ${_velmor_fuzz_optimize})
  endif()
endfunction()

function(velmor_finish_targets)
  _velmor_all_targets(${CMAKE_SOURCE_DIR} targets)
  set(src_re "^${CMAKE_SOURCE_DIR}/(src|tools)(/|$)")
  set(tests_re "^${CMAKE_SOURCE_DIR}/tests(/|$)")
  set(fuzz_re "^${CMAKE_SOURCE_DIR}/fuzz(/|$)")

  # What the programs of fuzz/ link: only these libraries need coverage (it makes a compile
  # half as long again, so the others go without). They are optimised in a debug tree
  # (VELMOR_FUZZ_OPTIMIZE, Toolchain.cmake); a precompiled header's owner gets the same flag,
  # since a header precompiled without optimisation does not fit an optimised compile.
  set(_velmor_fuzz_optimize)
  if(VELMOR_FUZZ_OPTIMIZE)
    set(_velmor_fuzz_optimize "$<$<CONFIG:Debug>:${VELMOR_FUZZ_OPTIMIZE}>")
  endif()
  set(fuzzed)
  if(VELMOR_FUZZ)
    foreach(target ${targets})
      get_target_property(dir ${target} SOURCE_DIR)
      get_target_property(type ${target} TYPE)
      if(dir MATCHES "${fuzz_re}" AND type STREQUAL "EXECUTABLE")
        _velmor_link_closure(${target} closure)
        list(APPEND fuzzed ${target} ${closure})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES fuzzed)
  endif()

  # Targets by the shared precompiled header they use: velmor_pch_<kind>_users.
  set(kinds)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    set(product FALSE)
    if(dir MATCHES "${src_re}" AND type MATCHES "LIBRARY$")
      set(product TRUE)
    endif()
    set(fuzz FALSE)
    if(dir MATCHES "${fuzz_re}")
      set(fuzz TRUE)
    endif()

    # Coverage for the fuzz targets: the programs of fuzz/ and the product's libraries they link.
    set(coverage FALSE)
    if((product OR fuzz) AND target IN_LIST fuzzed)
      set(coverage TRUE)
      target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link ${_velmor_fuzz_optimize})
    endif()

    get_target_property(no_pch ${target} VELMOR_NO_PCH)
    if(NOT VELMOR_PCH OR no_pch)
      continue()
    endif()
    _velmor_link_closure(${target} closure)
    _velmor_links_any("${closure}" qt Qt6::Widgets)
    if(product OR fuzz)
      set(kind product)
    elseif(dir MATCHES "${tests_re}")
      _velmor_links_any("${closure}" gtest GTest::gtest GTest::GTest GTest::gtest_main GTest::Main)
      if(NOT gtest)
        continue()
      endif()
      set(kind test)
    else()
      continue()
    endif()
    if(qt)
      string(APPEND kind _qt)
    endif()
    if(coverage)
      string(APPEND kind _cov)
    endif()
    list(APPEND kinds ${kind})
    list(APPEND velmor_pch_${kind}_users ${target})
  endforeach()

  # One owner per kind in use. A precompiled header fits only compiles with the same flags, so
  # each owner has its users' coverage flag and, for Qt, Qt's definitions.
  list(REMOVE_DUPLICATES kinds)
  foreach(kind ${kinds})
    set(headers ${VELMOR_PCH_STD_HEADERS})
    set(libraries)
    if(kind MATCHES "^test")
      list(APPEND headers ${VELMOR_PCH_GTEST_HEADERS})
      list(APPEND libraries GTest::gtest)
    endif()
    if(kind MATCHES "_qt")
      list(APPEND headers ${VELMOR_PCH_QT_HEADERS})
      list(APPEND libraries Qt6::Widgets)
      if(kind MATCHES "^test")
        list(APPEND headers <QTest>)
      endif()
    endif()
    set(coverage OFF)
    if(kind MATCHES "_cov$")
      set(coverage ON)
    endif()
    _velmor_pch_owner(velmor_pch_${kind} ${coverage} "${headers}" ${libraries})
    if(kind MATCHES "^test_qt")
      # Qt6::Test's include folders only: its QT_TESTCASE_BUILDDIR names each user's own folder.
      target_include_directories(velmor_pch_${kind} PRIVATE
                                 $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
    endif()
    foreach(target ${velmor_pch_${kind}_users})
      set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM velmor_pch_${kind})
    endforeach()
  endforeach()
endfunction()
