# The main map window offscreen over the demo town (and, for the pictures, the Liechtenstein
# product velmor-mapgen makes from the shared data). Included from tests/CMakeLists.txt.
set(_w25a_dir ${CMAKE_CURRENT_LIST_DIR})
add_executable(app_mapwindow_tests ${_w25a_dir}/APP_MapWindowTest.cpp)
target_link_libraries(app_mapwindow_tests PRIVATE app_views tdb_dlg demo_view demo_product gui_test_main_resources
                                                  test_support Qt6::Test)
target_compile_definitions(app_mapwindow_tests PRIVATE VELMOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                                       VELMOR_MAPGEN_PROGRAM="$<TARGET_FILE:velmor-mapgen>")
velmor_version_block(app_mapwindow_tests PRODUCT Tarvik)
add_dependencies(app_mapwindow_tests tarvik_lang velmor-mapgen)
gtest_discover_tests(app_mapwindow_tests DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
