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
  target_link_libraries(${t} PRIVATE runtime)
  target_include_directories(${t} PRIVATE ${PROJECT_SOURCE_DIR}/runtime)
endforeach()
