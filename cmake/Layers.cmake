# Folder cycles and the application's layers (scripts/check-layers.py over src/, with the layers of
# src/app/layers.txt; doc/layers.md): a folder that includes a folder including it back, or a layer
# that includes a higher one, fails the build, and the test velmor_layers says what closes it.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(velmor_layer_command ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/check-layers.py
    --root ${PROJECT_SOURCE_DIR} --layers src/app/layers.txt
    --include-dir src/app --include-dir src/transfertool/app)
file(GLOB_RECURSE velmor_layer_sources ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/src/*.cpp)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/velmor_layers.checked
  COMMAND ${velmor_layer_command}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/velmor_layers.checked
  DEPENDS ${velmor_layer_sources} ${PROJECT_SOURCE_DIR}/scripts/check-layers.py ${PROJECT_SOURCE_DIR}/src/app/layers.txt
  COMMENT "Checking that no folder of src/ includes one that includes it back, nor a layer a higher one"
  VERBATIM)
add_custom_target(velmor_layers ALL DEPENDS ${CMAKE_BINARY_DIR}/velmor_layers.checked)
if(VELMOR_TESTS)
  add_test(NAME velmor_layers COMMAND ${velmor_layer_command})
  # The check itself, on trees made by the test and against networkx's components.
  add_test(NAME velmor_layers_check COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/layers/check_layers_test.py)
endif()
