# Sources of src/ui.
list(APPEND TORVELA_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/input.cpp
    ${CMAKE_CURRENT_LIST_DIR}/line_input.cpp
    ${CMAKE_CURRENT_LIST_DIR}/popup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/prompt.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screen.cpp
)
