# Shell services and LZ expansion.
diskora_test(lz_expand_test runtime ${CMAKE_CURRENT_LIST_DIR}/lz_expand_test.cpp)
target_link_libraries(lz_expand_test PRIVATE runtime szdd)

diskora_test(lz_interop_test runtime ${CMAKE_CURRENT_LIST_DIR}/lz_interop_test.cpp)
target_link_libraries(lz_interop_test PRIVATE runtime szdd)
target_compile_definitions(lz_interop_test PRIVATE SZDD_PACK="$<TARGET_FILE:szdd-pack>")
add_dependencies(lz_interop_test szdd-pack)

# Shell tests reach the runtime's internal headers (shell/...).
foreach(t shell_winexec_test shell_directories_test shell_help_file_test shell_help_window_test shell_progman_test shell_progman_dde_test)
  diskora_test(${t} runtime ${CMAKE_CURRENT_LIST_DIR}/${t}.cpp)
  diskora_runtime_internals(${t})
endforeach()

# File names between the code page and the file system, the console, signals.
diskora_test(file_names_test runtime ${CMAKE_CURRENT_LIST_DIR}/file_names_test.cpp)
target_link_libraries(file_names_test PRIVATE runtime)
if(TARGET ctl3dv2)
  target_compile_definitions(file_names_test PRIVATE CTL3D_MODULE="$<TARGET_FILE:ctl3dv2>")
  add_dependencies(file_names_test ctl3dv2)
endif()
if(TARGET DISKORAX)
  target_compile_definitions(file_names_test PRIVATE DISKORAX_PROGRAM="$<TARGET_FILE:DISKORAX>")
  add_dependencies(file_names_test DISKORAX)
endif()
