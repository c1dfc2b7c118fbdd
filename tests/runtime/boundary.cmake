# Boundaries the build keeps: a player source reaches the runtime only through
# its public headers. The first file is built with everything else and must
# compile; the second includes the window manager's own header, and the test
# builds it and expects the compiler not to find that header.
if(TARGET diskorax_core)
  add_library(boundary_public_include OBJECT ${CMAKE_CURRENT_LIST_DIR}/boundary/public_include.cpp)
  target_link_libraries(boundary_public_include PRIVATE diskorax_core)
  add_library(boundary_internal_include OBJECT EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/boundary/internal_include.cpp)
  target_link_libraries(boundary_internal_include PRIVATE diskorax_core)
  add_test(NAME runtime_boundary_test
           COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target boundary_internal_include)
  set_tests_properties(runtime_boundary_test PROPERTIES LABELS runtime TIMEOUT 300
                       PASS_REGULAR_EXPRESSION "runtime/window/WindowManager.h: No such file")
endif()
