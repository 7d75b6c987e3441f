# Sources of src/reader.
list(APPEND TORVELA_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/byte_scan.cpp
    ${CMAKE_CURRENT_LIST_DIR}/commands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/file_search.cpp
    ${CMAKE_CURRENT_LIST_DIR}/reader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window.cpp
)
