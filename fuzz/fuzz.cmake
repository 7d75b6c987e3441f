# libFuzzer targets (clang): each in its own file, listed here.
set(TORVELA_FUZZ_TARGETS)

# A fuzz target with the code it exercises compiled in, so that code is instrumented for
# coverage: torvela_fuzz_from_sources(<name> SOURCES <files...> [INCLUDES <dirs...>]). src/ is
# always on the include path. Without clang the target is skipped with a message.
function(torvela_fuzz_from_sources name)
  cmake_parse_arguments(PARSE_ARGV 1 FUZZ "" "" "SOURCES;INCLUDES")
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(STATUS "${name} needs clang; skipped")
    return()
  endif()
  add_executable(${name} ${FUZZ_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${FUZZ_INCLUDES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  # Text forms of UTF-8 texts come from utf8proc, as in the program.
  target_link_libraries(${name} PRIVATE torvela_warnings PkgConfig::UTF8PROC)
  set(TORVELA_FUZZ_TARGETS ${TORVELA_FUZZ_TARGETS} ${name} PARENT_SCOPE)
endfunction()

foreach(part keys store reader print menu keywords dbtool dos check transfer)
  include(${CMAKE_CURRENT_LIST_DIR}/${part}.cmake OPTIONAL)
endforeach()
