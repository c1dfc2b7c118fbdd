# Graphics and text of the runtime.
diskora_test(gdi_region_test runtime ${CMAKE_CURRENT_LIST_DIR}/gdi_region_test.cpp)
target_link_libraries(gdi_region_test PRIVATE runtime)
diskora_test(gdi_draw_test runtime ${CMAKE_CURRENT_LIST_DIR}/gdi_draw_test.cpp)
target_link_libraries(gdi_draw_test PRIVATE runtime)
diskora_test(gdi_blit_test runtime ${CMAKE_CURRENT_LIST_DIR}/gdi_blit_test.cpp)
target_link_libraries(gdi_blit_test PRIVATE runtime)
