# The database tool torvela-db: build, dump and edit database sets through their text
# description. The description format itself lives in src/store (the tests build their fixture
# databases with it); the host file handling is the tool's own.
add_library(torvela_database_files STATIC ${CMAKE_CURRENT_LIST_DIR}/database_files.cpp)
target_include_directories(torvela_database_files PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(torvela_database_files PUBLIC torvela_core PRIVATE torvela_warnings)

add_executable(torvela-db ${CMAKE_CURRENT_LIST_DIR}/torvela_db.cpp)
target_link_libraries(torvela-db PRIVATE torvela_database_files torvela_core torvela_warnings)
install(TARGETS torvela-db RUNTIME DESTINATION bin)
