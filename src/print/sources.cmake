# Sources of src/print.
list(APPEND TORVELA_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/printing.cpp
)
