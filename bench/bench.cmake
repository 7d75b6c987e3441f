# Benchmarks: each one in its own folder under bench/ with a bench.cmake of its own.
foreach(benchmark render reader search pty tools)
  include(${CMAKE_CURRENT_LIST_DIR}/${benchmark}/bench.cmake OPTIONAL)
endforeach()
