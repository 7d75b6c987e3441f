# Sources of src/reader.
list(APPEND TORVELA_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/reader.cpp
)
