# Shared test support.
list(APPEND TORVELA_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/app_fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tmux_session.cpp
    ${CMAKE_CURRENT_LIST_DIR}/database_builder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/contact_set.cpp
)
