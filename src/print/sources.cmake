# Sources of src/print.
list(APPEND TORVELA_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/escape_codes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/jobs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/output.cpp
    ${CMAKE_CURRENT_LIST_DIR}/setup.cpp
)
