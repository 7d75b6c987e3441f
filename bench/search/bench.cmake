# The all-fields search over 65,535 records, timed beside grep on the same data file.
add_executable(torvela_bench_search ${CMAKE_CURRENT_LIST_DIR}/search_bench.cpp)
target_link_libraries(torvela_bench_search PRIVATE torvela_core torvela_warnings)
target_include_directories(torvela_bench_search PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
