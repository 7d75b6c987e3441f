# The real program in a pseudo-terminal of 80 x 25 beside grep, less and vim: searches, start-up,
# memory and the bytes of a page and of a typed character.
add_executable(torvela_bench_pty ${CMAKE_CURRENT_LIST_DIR}/pty_bench.cpp)
target_link_libraries(torvela_bench_pty PRIVATE torvela_core torvela_warnings)
target_include_directories(torvela_bench_pty PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_compile_definitions(torvela_bench_pty PRIVATE TORVELA_PROGRAM="$<TARGET_FILE:torvela>"
                                                     TORVELA_DEMO="${CMAKE_BINARY_DIR}/demo")
add_dependencies(torvela_bench_pty torvela)
