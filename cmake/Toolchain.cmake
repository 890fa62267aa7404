# Compiler set-up shared by every target: ccache, warnings, sanitizers.

find_program(VELMOR_CCACHE ccache)
if(VELMOR_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${VELMOR_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${VELMOR_CCACHE})
endif()

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# Several results are bit-exact: never -ffast-math.
add_compile_options(-Wall -Wextra -fno-omit-frame-pointer)
# __FILE__ becomes the path below the source tree ("src/glo/GLO_Optional.h"), as exceptions report it.
add_compile_options(-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)

option(VELMOR_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(VELMOR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Stack traces name functions of the program too.
add_link_options(-rdynamic)
