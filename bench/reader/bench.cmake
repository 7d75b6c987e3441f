# The reader on files of 1 MiB and 1 GiB: End, PgUp from there, and a search for a word found
# only on the last line, timed beside grep -F on the same file in the same run.
add_executable(torvela_bench_reader ${CMAKE_CURRENT_LIST_DIR}/reader_bench.cpp)
target_link_libraries(torvela_bench_reader PRIVATE torvela_core torvela_warnings)
target_include_directories(torvela_bench_reader PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
