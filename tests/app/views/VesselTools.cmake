# The vessel updater, the vessel marker, the pointer and ruler tools and the mini map. Included
# from tests/CMakeLists.txt; the paths are relative to this folder.
set(_w25b_dir ${CMAKE_CURRENT_LIST_DIR})
# GeographicLib is the independent check of the ruler's distances, bearings and areas.
find_library(W25B_GEOGRAPHICLIB GeographicLib REQUIRED)

# Without windows: the updater over the position server, the document and the settings; the
# ruler's figures.
add_executable(app_vesseltools_tests ${_w25b_dir}/APP_VesselUpdaterTest.cpp ${_w25b_dir}/APP_RulerMathTest.cpp
                                     ${_w25b_dir}/APP_MiniMapGeometryTest.cpp ${_w25b_dir}/APP_RouteLegsTest.cpp)
target_link_libraries(app_vesseltools_tests PRIVATE app_views tdb_dlg test_support GTest::gtest_main ${W25B_GEOGRAPHICLIB})
velmor_version_block(app_vesseltools_tests PRODUCT Tarvik)
add_dependencies(app_vesseltools_tests tarvik_lang)
gtest_discover_tests(app_vesseltools_tests DISCOVERY_TIMEOUT 60)

# On the offscreen platform over the demo product: the tools in the main map window, the marker,
# the mini map.
add_executable(app_vesseltools_gui_tests ${_w25b_dir}/APP_VesselToolsGuiTest.cpp)
target_link_libraries(app_vesseltools_gui_tests PRIVATE app_views tdb_dlg demo_view gui_test_main_resources test_support
                                                        Qt6::Test ${W25B_GEOGRAPHICLIB})
velmor_version_block(app_vesseltools_gui_tests PRODUCT Tarvik)
add_dependencies(app_vesseltools_gui_tests tarvik_lang)
gtest_discover_tests(app_vesseltools_gui_tests DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
