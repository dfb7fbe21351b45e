# Included by the libFuzzer projects (tests/**/fuzz), which build outside the main tree.
# zentory_fuzz_library(<name> SOURCES <files>... INCLUDES <dirs>... LIBS <targets>...):
#   the program's sources compiled with the fuzzer's instrumentation and the sanitizers.
# zentory_fuzz_target(<name> <source> <library>): a fuzz target over such a library.
function(zentory_fuzz_library name)
  cmake_parse_arguments(F "" "" "SOURCES;INCLUDES;LIBS" ${ARGN})
  add_library(${name} STATIC ${F_SOURCES})
  target_include_directories(${name} PUBLIC ${F_INCLUDES})
  target_compile_options(${name} PUBLIC -Wall -Wextra -Werror -g -O1 -fno-omit-frame-pointer
                         -fsanitize=fuzzer-no-link,address,undefined)
  target_link_options(${name} PUBLIC -fsanitize=address,undefined)
  target_link_libraries(${name} PUBLIC ${F_LIBS})
endfunction()

function(zentory_fuzz_target name source library)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${library})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
