# Fuzz target of the record store: database sets of arbitrary bytes opened, decoded and their
# line chains loaded and saved (libFuzzer, clang only).
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(fuzz_store ${CMAKE_CURRENT_LIST_DIR}/store_fuzz.cpp)
  target_link_libraries(fuzz_store PRIVATE torvela_core torvela_warnings)
  target_compile_options(fuzz_store PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_store PRIVATE -fsanitize=fuzzer)
  # The store's code is in the layer libraries: instrument them for coverage.
  foreach(layer ${TORVELA_LAYER_LIBRARIES})
    target_compile_options(${layer} PRIVATE -fsanitize=fuzzer-no-link)
  endforeach()
  list(APPEND TORVELA_FUZZ_TARGETS fuzz_store)
else()
  message(STATUS "fuzz_store needs clang; skipped")
endif()
