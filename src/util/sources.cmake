# Sources of src/util.
list(APPEND TORVELA_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/directory_browser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dos_command.cpp
    ${CMAKE_CURRENT_LIST_DIR}/utilities.cpp
)
