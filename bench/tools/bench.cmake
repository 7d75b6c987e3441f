# torvela-db import, export and check of sets at the record maximum, run as a user runs them,
# beside sqlite3 doing the same with the same rows.
add_executable(torvela_bench_tools ${CMAKE_CURRENT_LIST_DIR}/tools_bench.cpp)
target_link_libraries(torvela_bench_tools PRIVATE torvela_core torvela_warnings)
target_include_directories(torvela_bench_tools PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_compile_definitions(torvela_bench_tools PRIVATE TORVELA_DB_TOOL="$<TARGET_FILE:torvela-db>"
                                                       TORVELA_DEMO="${CMAKE_BINARY_DIR}/demo")
add_dependencies(torvela_bench_tools torvela-db torvela_demo)
