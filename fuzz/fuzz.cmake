# libFuzzer targets (clang): each in its own file, listed here.
set(TORVELA_FUZZ_TARGETS)
foreach(part keys store reader print menu keywords dbtool dos check transfer)
  include(${CMAKE_CURRENT_LIST_DIR}/${part}.cmake OPTIONAL)
endforeach()
