# Fails when a file outside src/platform includes a header of the host system (terminal, ioctl,
# signals, directories, file descriptors): the rest of the program reaches the host only
# through the platform's interfaces. Run by ctest with -DSOURCE_DIR=<the source tree>.
file(GLOB_RECURSE sources "${SOURCE_DIR}/src/*.cpp" "${SOURCE_DIR}/src/*.h")
set(offending "")
foreach(source ${sources})
  file(RELATIVE_PATH relative "${SOURCE_DIR}" "${source}")
  if(relative MATCHES "^src/platform/")
    continue()
  endif()
  file(STRINGS "${source}" lines
       REGEX "^#include <(termios\\.h|signal\\.h|csignal|dirent\\.h|fcntl\\.h|unistd\\.h|poll\\.h|sys/[a-z_]+\\.h)>")
  foreach(line ${lines})
    list(APPEND offending "${relative}: ${line}")
  endforeach()
endforeach()
if(offending)
  list(JOIN offending "\n  " text)
  message(FATAL_ERROR "host headers outside src/platform:\n  ${text}")
endif()
