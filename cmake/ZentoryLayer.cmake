# zentory_layer(<target> DIR <dir>... [DEPS <targets>...] [PACKAGES <pkg-config modules>...])
# A layer library made of every .cpp in its folders (not sub-folders). A folder with no
# sources yet is an interface library, so the layer graph stays whole while it grows.
function(zentory_layer target)
  cmake_parse_arguments(L "" "" "DIR;DEPS;PACKAGES;LIBS" ${ARGN})
  set(sources)
  foreach(dir ${L_DIR})
    file(GLOB dir_sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND sources ${dir_sources})
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} ${scope} ${L_DEPS} ${L_LIBS})
  foreach(pkg ${L_PACKAGES})
    string(MAKE_C_IDENTIFIER ${pkg} id)
    pkg_check_modules(PKG_${id} REQUIRED IMPORTED_TARGET ${pkg})
    target_link_libraries(${target} ${scope} PkgConfig::PKG_${id})
  endforeach()
endfunction()

# zentory_test(<name> LIBS <targets>... [LABELS <labels>]) with sources <name>*.cpp or
# every *_test.cpp of the current folder: one GoogleTest binary per folder, with the tests'
# own main (tests/support/test_main.cpp: every test starts from a fresh program state).
function(zentory_test_folder name)
  cmake_parse_arguments(T "" "" "LIBS;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${T_LIBS} zentory_test_main GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # Test names carry the case's index or name, not its printed value: a value printed as
  # raw bytes (padding, pointers) would give a test another name in every build.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
                       PROPERTIES LABELS "${T_LABELS}" DISCOVERY_TIMEOUT 60)
endfunction()

# zentory_fresh_state(<layer> [SOURCE <file>] [DEPS <fresh targets>...]) makes
# <layer>_fresh: what a test binary links for a fresh state of <layer> and of the layers
# below it (DEPS, their own _fresh targets). SOURCE holds the layer's own reset, registered
# by a static object nothing names, so its archive is linked whole; a layer with no
# process-wide state of its own has none.
function(zentory_fresh_state layer)
  cmake_parse_arguments(F "" "SOURCE" "DEPS" ${ARGN})
  add_library(${layer}_fresh INTERFACE)
  target_link_libraries(${layer}_fresh INTERFACE ${layer} zentory_fresh_state ${F_DEPS})
  if(F_SOURCE)
    add_library(${layer}_fresh_reset STATIC ${F_SOURCE})
    target_link_libraries(${layer}_fresh_reset PUBLIC ${layer} zentory_fresh_state)
    target_link_libraries(${layer}_fresh INTERFACE
                          "$<LINK_LIBRARY:WHOLE_ARCHIVE,${layer}_fresh_reset>")
  endif()
endfunction()
