# Sources of src/store.
list(APPEND TORVELA_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/database.cpp
    ${CMAKE_CURRENT_LIST_DIR}/database_image.cpp
    ${CMAKE_CURRENT_LIST_DIR}/database_assemble.cpp
    ${CMAKE_CURRENT_LIST_DIR}/database_parse.cpp
    ${CMAKE_CURRENT_LIST_DIR}/database_text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/database_words.cpp
    ${CMAKE_CURRENT_LIST_DIR}/files.cpp
    ${CMAKE_CURRENT_LIST_DIR}/record.cpp
    ${CMAKE_CURRENT_LIST_DIR}/record_io.cpp
    ${CMAKE_CURRENT_LIST_DIR}/record_store.cpp
    ${CMAKE_CURRENT_LIST_DIR}/short_string.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text.cpp
)
