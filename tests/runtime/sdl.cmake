# SDL backend: real SDL windows on SDL's offscreen driver, and on a real X
# display under Xvfb with real input from xdotool.
pkg_check_modules(SDL_TEST_SDL2 REQUIRED IMPORTED_TARGET sdl2)

diskora_test(sdl_backend_test runtime ${CMAKE_CURRENT_LIST_DIR}/sdl_backend_test.cpp
             ${CMAKE_CURRENT_LIST_DIR}/sdl_keys_test.cpp ${CMAKE_CURRENT_LIST_DIR}/sdl_scale_test.cpp)
target_link_libraries(sdl_backend_test PRIVATE PkgConfig::SDL_TEST_SDL2)
diskora_runtime_internals(sdl_backend_test)

diskora_test(sdl_xvfb_test runtime ${CMAKE_CURRENT_LIST_DIR}/sdl_xvfb_test.cpp)
target_link_libraries(sdl_xvfb_test PRIVATE PkgConfig::SDL_TEST_SDL2)
diskora_runtime_internals(sdl_xvfb_test)
if(TARGET rtdemo)
  target_compile_definitions(sdl_xvfb_test PRIVATE RTDEMO="$<TARGET_FILE:rtdemo>")
  add_dependencies(sdl_xvfb_test rtdemo)
endif()

# The player under Xvfb, bare and under openbox, started by the test itself.
diskora_test(sdl_desktop_test runtime ${CMAKE_CURRENT_LIST_DIR}/sdl_desktop_test.cpp)
if(TARGET DISKORAX)
  target_compile_definitions(sdl_desktop_test PRIVATE DISKORAX_PROGRAM="$<TARGET_FILE:DISKORAX>")
  add_dependencies(sdl_desktop_test DISKORAX KORACTLS)
endif()

# Tests that start X servers run one at a time: xvfb-run and Xvfb -displayfd
# both look for a free display number, and two at once can pick the same one,
# so that one test's windows appear on the other's screen.
set_tests_properties(sdl_xvfb_test sdl_desktop_test PROPERTIES RESOURCE_LOCK x_display)
