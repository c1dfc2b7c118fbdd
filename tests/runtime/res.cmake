# Resources, modules, memory blocks and atoms, settings files.
set(RES_FIXTURES ${CMAKE_CURRENT_SOURCE_DIR}/fixtures)

diskora_test(res_compiler_test runtime res_compiler_test.cpp)
target_compile_definitions(res_compiler_test PRIVATE
  DISKORA_RC="$<TARGET_FILE:diskora-rc>" RES_FIXTURES="${RES_FIXTURES}")
add_dependencies(res_compiler_test diskora-rc)

diskora_test(res_memory_test runtime res_memory_test.cpp)
target_link_libraries(res_memory_test PRIVATE runtime)


diskora_test(res_profile_test runtime res_profile_test.cpp)
target_link_libraries(res_profile_test PRIVATE runtime)

diskora_test(res_resource_test runtime res_resource_test.cpp)
target_link_libraries(res_resource_test PRIVATE runtime)
target_include_directories(res_resource_test PRIVATE ${RES_FIXTURES})
diskora_add_resources(res_resource_test fixtures/res_program.rc)

# A library with resources of its own, loaded by file name as KORACTLS.DLL is.
add_library(res_test_library SHARED res_test_library.cpp)
target_link_libraries(res_test_library PRIVATE runtime)
set_target_properties(res_test_library PROPERTIES PREFIX "" OUTPUT_NAME RESTEST SUFFIX ".DLL"
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
diskora_add_resources(res_test_library fixtures/res_library.rc)

diskora_test(res_module_test runtime res_module_test.cpp)
target_link_libraries(res_module_test PRIVATE runtime)
target_include_directories(res_module_test PRIVATE ${RES_FIXTURES})
diskora_add_resources(res_module_test fixtures/res_program.rc)
add_dependencies(res_module_test res_test_library)
configure_file(${RES_FIXTURES}/res_not_a_library.txt ${CMAKE_BINARY_DIR}/tests/BADLIB.DLL COPYONLY)

# A program that never calls InitProgram still finds its own cursors.
diskora_test(res_cursor_test runtime res_cursor_test.cpp)
target_link_libraries(res_cursor_test PRIVATE runtime)
diskora_add_resources(res_cursor_test fixtures/res_program.rc)

# The resource compiler's own table of the classic constants against the headers.
diskora_test(res_known_constants_test runtime res_known_constants_test.cpp ${CMAKE_SOURCE_DIR}/tools/rc/KnownConstants.cpp)
target_include_directories(res_known_constants_test PRIVATE ${CMAKE_SOURCE_DIR}/tools/rc)
target_link_libraries(res_known_constants_test PRIVATE runtime)
