# Version blocks: every program carries one (product name, four-part file version, build type,
# part number, "BetaEmail", "ClassNameGuid", "ResourceFilename", translation 000004b0) in its ELF
# section ".velmor_version", readable without running it. Its language resource file carries the
# same block; the program refuses a resource file whose version differs.

if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  set(_velmor_default_build_type Release)
else()
  set(_velmor_default_build_type Internal)
endif()
set(VELMOR_BUILD_TYPE ${_velmor_default_build_type} CACHE STRING
    "Build type the programs report: Release, or a pre-release name such as Internal or Alpha")
set(VELMOR_FILE_VERSION ${PROJECT_VERSION} CACHE STRING "Four-part file version of the programs")
set(VELMOR_BETA_EMAIL "beta@velmor.example" CACHE STRING "Contact that reports of non-release builds show")
set(VELMOR_BUILDER "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION} on ${CMAKE_SYSTEM_NAME}"
    CACHE STRING "Names the build environment")

# Data of each program: part number and the GUID of its main window class.
set(_velmor_part_Tarvik "VLM-01107-00")
set(_velmor_guid_Tarvik "{90CD4C4E-E580-43CB-A82F-EC5E6331C9EA}")
set(_velmor_part_Moravel "VLM-02107-00")
set(_velmor_guid_Moravel "{C0328BCA-817A-4D91-9BB5-AE9D287B7578}")

# The velmor-rescomp arguments that describe product's version block, into out_var.
function(velmor_version_arguments out_var product)
  if(NOT DEFINED _velmor_part_${product})
    message(FATAL_ERROR "velmor_version_arguments: unknown product ${product}")
  endif()
  set(${out_var}
      --version ${VELMOR_FILE_VERSION}
      --translation 000004b0
      --field ProductName=${product}
      --field FileVersion=${VELMOR_FILE_VERSION}
      --field BuildType=${VELMOR_BUILD_TYPE}
      --field PartNumber=${_velmor_part_${product}}
      --field BetaEmail=${VELMOR_BETA_EMAIL}
      --field ClassNameGuid=${_velmor_guid_${product}}
      --field ResourceFilename=${product}_LANG.res
      PARENT_SCOPE)
endfunction()

# velmor_version_block(<target> PRODUCT <name>): embeds the product's version block in the
# program target (or a test program standing in for it) and gives it the builder text.
function(velmor_version_block target)
  cmake_parse_arguments(ARG "" "PRODUCT" "" ${ARGN})
  velmor_version_arguments(args ${ARG_PRODUCT})
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target}_VersionBlock.cpp)
  add_custom_command(
    OUTPUT ${generated}
    COMMAND velmor-rescomp version-source -o ${generated} ${args}
    DEPENDS velmor-rescomp
    COMMENT "Version block of ${target} (${ARG_PRODUCT} ${VELMOR_FILE_VERSION} ${VELMOR_BUILD_TYPE})"
    VERBATIM)
  target_sources(${target} PRIVATE ${generated})
endfunction()
