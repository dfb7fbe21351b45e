# zentory_fuzz_project(<name> SOURCE_DIR <dir> BINARY_DIR <dir>): builds the libFuzzer
# project in SOURCE_DIR with clang++ as an external project named <name>, when clang++ is
# there and can link libFuzzer, and the build is not the sanitizer one (the fuzzer has its
# own). Sets <name>_BUILT in the caller's scope to say whether it is.
function(zentory_fuzz_project name)
  cmake_parse_arguments(F "" "SOURCE_DIR;BINARY_DIR" "" ${ARGN})
  set(${name}_BUILT FALSE PARENT_SCOPE)
  find_program(ZENTORY_CLANGXX clang++)
  if(NOT ZENTORY_CLANGXX OR ZENTORY_SANITIZE)
    return()
  endif()
  execute_process(COMMAND ${ZENTORY_CLANGXX} -fsanitize=fuzzer -x c++ -o /dev/null -
                  INPUT_FILE ${PROJECT_SOURCE_DIR}/cmake/fuzz_probe.cpp
                  RESULT_VARIABLE libfuzzer_missing OUTPUT_QUIET ERROR_QUIET)
  if(libfuzzer_missing)
    return()
  endif()
  include(ExternalProject)
  ExternalProject_Add(${name}
    SOURCE_DIR ${F_SOURCE_DIR}
    BINARY_DIR ${F_BINARY_DIR}
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${ZENTORY_CLANGXX} -DZENTORY_SOURCE_DIR=${PROJECT_SOURCE_DIR}
               -DCMAKE_BUILD_TYPE=RelWithDebInfo
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)
  set(${name}_BUILT TRUE PARENT_SCOPE)
endfunction()
