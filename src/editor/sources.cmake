# Sources of src/editor.
list(APPEND TORVELA_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/editor.cpp
)
