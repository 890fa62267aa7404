# Compiler set-up shared by every target: ccache, warnings, sanitizers, fuzzing, the linker and
# batched (unity) compiles. The settings that depend on what a target is (precompiled headers,
# coverage for the fuzz targets) are given to every target at the end of the configuration by
# velmor_finish_targets() in Targets.cmake; no CMakeLists.txt has to ask for them.

find_program(VELMOR_CCACHE ccache)
if(VELMOR_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${VELMOR_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${VELMOR_CCACHE})
endif()

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
# Programs too are compiled as position-independent code (not -fPIE, which CMake gives them), so
# that libraries and programs can share one precompiled header: the compiler refuses a
# precompiled header made with other code-model flags.
add_compile_options(-fPIC)

# Several results are bit-exact: never -ffast-math.
add_compile_options(-Wall -Wextra -fno-omit-frame-pointer)
# __FILE__ becomes the path below the source tree ("src/glo/GLO_Optional.h"), as exceptions report it.
add_compile_options(-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)

option(VELMOR_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(VELMOR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The fuzz targets of fuzz/ need clang and its libFuzzer. They are built in the sanitized clang
# tree of the tests (make test), from the same compile of the libraries: the libraries get
# -fsanitize=fuzzer-no-link, the fuzz targets link -fsanitize=fuzzer, the test programs GoogleTest.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND VELMOR_SANITIZE)
  set(_velmor_fuzz_default ON)
else()
  set(_velmor_fuzz_default OFF)
endif()
option(VELMOR_FUZZ "Build the fuzz targets (clang only; the libraries get coverage instrumentation)"
       ${_velmor_fuzz_default})
if(VELMOR_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "VELMOR_FUZZ: libFuzzer needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()
# What the fuzz targets run (their programs and the libraries they link, Targets.cmake) is
# optimised even in the debug test tree, as fuzzing projects build it: unoptimised sanitized code
# runs a few executions a second where this runs hundreds. The test programs that link those
# libraries run them optimised too; everything else stays as the build type has it.
set(VELMOR_FUZZ_OPTIMIZE -O1 CACHE STRING
    "Optimisation of the fuzz targets and the libraries they link in a debug tree (empty: none)")

# Stack traces name functions of the program too.
add_link_options(-rdynamic)

# lld links the large sanitized test programs several times faster than the default linker.
find_program(VELMOR_LLD ld.lld)
if(VELMOR_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Unity builds: each target's sources compile in batches of up to VELMOR_UNITY_BATCH files, so
# that the headers they share are read once per batch. File-local names (anonymous namespaces,
# static functions and constants) must therefore differ between the .cpp files of one target.
# A target may set its own UNITY_BUILD_BATCH_SIZE (see velmor_unity_batch in Targets.cmake).
option(VELMOR_UNITY "Compile the sources of each target in batches (unity build)" ON)
set(VELMOR_UNITY_BATCH 16 CACHE STRING "Default number of source files in one unity batch")
set(CMAKE_UNITY_BUILD ${VELMOR_UNITY})
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${VELMOR_UNITY_BATCH})

# Precompiled headers of the Qt, GoogleTest and standard library headers (Targets.cmake).
option(VELMOR_PCH "Precompile the Qt, GoogleTest and standard library headers targets share" ON)
