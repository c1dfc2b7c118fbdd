# Window manager, message loop, input, paint model, headless backend and harness.
# The tests reach the runtime's internal headers only through the public ones.
pkg_check_modules(CORE_TEST_PNG REQUIRED IMPORTED_TARGET libpng)
foreach(t window_queue_test window_timer_test window_lifetime_test window_input_test window_paint_test)
  diskora_test(${t} runtime ${CMAKE_CURRENT_LIST_DIR}/${t}.cpp)
  target_link_libraries(${t} PRIVATE runtime)
endforeach()
target_link_libraries(window_paint_test PRIVATE PkgConfig::CORE_TEST_PNG)
