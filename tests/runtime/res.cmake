# Resources, modules, memory blocks and atoms, settings files.
set(RES_FIXTURES ${CMAKE_CURRENT_SOURCE_DIR}/fixtures)

diskora_test(res_compiler_test runtime res_compiler_test.cpp)
target_compile_definitions(res_compiler_test PRIVATE
  DISKORA_RC="$<TARGET_FILE:diskora-rc>" RES_FIXTURES="${RES_FIXTURES}")
add_dependencies(res_compiler_test diskora-rc)

diskora_test(res_memory_test runtime res_memory_test.cpp)
target_link_libraries(res_memory_test PRIVATE runtime)

