diskora_test(ctl3d_module_test runtime ctl3d_module_test.cpp)
target_link_libraries(ctl3d_module_test PRIVATE runtime)
add_dependencies(ctl3d_module_test ctl3dv2)
target_compile_definitions(ctl3d_module_test PRIVATE DISKORA_BIN="${DISKORA_BIN}")
