# Bytes the terminal renderer writes for a full repaint and for a change of one cell.
add_executable(torvela_bench_render ${CMAKE_CURRENT_LIST_DIR}/render_bench.cpp)
target_link_libraries(torvela_bench_render PRIVATE torvela_core torvela_warnings)
