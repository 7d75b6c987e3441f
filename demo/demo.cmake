# The demo database: built from its description with torvela-db into ${build}/demo, together
# with its text files (given CR LF line ends, as DOS text files have them), so that `cd build/demo && ../torvela` starts on it.
set(TORVELA_DEMO_DIR ${CMAKE_BINARY_DIR}/demo)
set(TORVELA_DEMO_SOURCE ${CMAKE_CURRENT_LIST_DIR})
file(GLOB TORVELA_DEMO_FILES CONFIGURE_DEPENDS ${TORVELA_DEMO_SOURCE}/files/*)

set(TORVELA_DEMO_OUTPUTS)
foreach(database torvela recipes)
  string(TOUPPER ${database} base)
  set(outputs ${TORVELA_DEMO_DIR}/${base}.MDF ${TORVELA_DEMO_DIR}/${base}.DTA
              ${TORVELA_DEMO_DIR}/${base}.LIN)
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND torvela-db build ${TORVELA_DEMO_SOURCE}/${database}.txt ${TORVELA_DEMO_DIR}
    DEPENDS torvela-db ${TORVELA_DEMO_SOURCE}/${database}.txt
    COMMENT "Building the demo database ${base}"
    VERBATIM)
  list(APPEND TORVELA_DEMO_OUTPUTS ${outputs})
endforeach()

set(TORVELA_DEMO_COPIES)
foreach(file ${TORVELA_DEMO_FILES})
  get_filename_component(name ${file} NAME)
  add_custom_command(
    OUTPUT ${TORVELA_DEMO_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TORVELA_DEMO_DIR}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${file} -DTARGET=${TORVELA_DEMO_DIR}/${name}
            -P ${TORVELA_DEMO_SOURCE}/crlf.cmake
    DEPENDS ${file} ${TORVELA_DEMO_SOURCE}/crlf.cmake
    VERBATIM)
  list(APPEND TORVELA_DEMO_COPIES ${TORVELA_DEMO_DIR}/${name})
endforeach()

add_custom_target(torvela_demo ALL DEPENDS ${TORVELA_DEMO_OUTPUTS} ${TORVELA_DEMO_COPIES})
