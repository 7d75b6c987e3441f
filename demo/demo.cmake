# The demo database: built from its description into ${build}/demo, together with its text files
# (given CR LF line ends, as DOS text files have them), so that `cd build/demo && ../torvela`
# starts on it. torvela_demo_builder is torvela-db's build command alone, which compiles in a
# fraction of the whole tool's time.
# The tests take a second copy, ${build}/tests/demo, that nobody runs in: what a user leaves in
# build/demo (an EDITOR.TMP, changed records, a journal) never reaches the suite.
set(TORVELA_DEMO_DIR ${CMAKE_BINARY_DIR}/demo)
set(TORVELA_TEST_DEMO_DIR ${CMAKE_BINARY_DIR}/tests/demo)
set(TORVELA_DEMO_SOURCE ${CMAKE_CURRENT_LIST_DIR})
file(GLOB TORVELA_DEMO_FILES CONFIGURE_DEPENDS ${TORVELA_DEMO_SOURCE}/files/*)

# Adds to the list named by `outputs_variable` the commands that write the demo into `directory`.
function(torvela_demo_into directory outputs_variable)
  set(all_outputs)
  foreach(database torvela recipes)
    string(TOUPPER ${database} base)
    set(outputs ${directory}/${base}.MDF ${directory}/${base}.DTA ${directory}/${base}.LIN)
    add_custom_command(
      OUTPUT ${outputs}
      COMMAND torvela_demo_builder ${TORVELA_DEMO_SOURCE}/${database}.txt ${directory}
      DEPENDS torvela_demo_builder ${TORVELA_DEMO_SOURCE}/${database}.txt
      COMMENT "Building the demo database ${base} in ${directory}"
      VERBATIM)
    list(APPEND all_outputs ${outputs})
  endforeach()
  foreach(file ${TORVELA_DEMO_FILES})
    get_filename_component(name ${file} NAME)
    add_custom_command(
      OUTPUT ${directory}/${name}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${directory}
      COMMAND ${CMAKE_COMMAND} -DSOURCE=${file} -DTARGET=${directory}/${name}
              -P ${TORVELA_DEMO_SOURCE}/crlf.cmake
      DEPENDS ${file} ${TORVELA_DEMO_SOURCE}/crlf.cmake
      VERBATIM)
    list(APPEND all_outputs ${directory}/${name})
  endforeach()
  set(${outputs_variable} ${${outputs_variable}} ${all_outputs} PARENT_SCOPE)
endfunction()

set(TORVELA_DEMO_OUTPUTS)
torvela_demo_into(${TORVELA_DEMO_DIR} TORVELA_DEMO_OUTPUTS)
add_custom_target(torvela_demo ALL DEPENDS ${TORVELA_DEMO_OUTPUTS})

set(TORVELA_TEST_DEMO_OUTPUTS)
torvela_demo_into(${TORVELA_TEST_DEMO_DIR} TORVELA_TEST_DEMO_OUTPUTS)
add_custom_target(torvela_test_demo DEPENDS ${TORVELA_TEST_DEMO_OUTPUTS})
