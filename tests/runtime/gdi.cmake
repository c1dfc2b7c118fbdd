# Graphics and text of the runtime.
diskora_test(gdi_region_test runtime ${CMAKE_CURRENT_LIST_DIR}/gdi_region_test.cpp)
target_link_libraries(gdi_region_test PRIVATE runtime)
diskora_test(gdi_draw_test runtime ${CMAKE_CURRENT_LIST_DIR}/gdi_draw_test.cpp)
target_link_libraries(gdi_draw_test PRIVATE runtime)
diskora_test(gdi_blit_test runtime ${CMAKE_CURRENT_LIST_DIR}/gdi_blit_test.cpp)
target_link_libraries(gdi_blit_test PRIVATE runtime)
# The bitmap test reads written PNG files back with libpng.
pkg_check_modules(GDI_TEST_PNG REQUIRED IMPORTED_TARGET libpng)
diskora_test(gdi_bitmap_test runtime ${CMAKE_CURRENT_LIST_DIR}/gdi_bitmap_test.cpp)
target_link_libraries(gdi_bitmap_test PRIVATE runtime PkgConfig::GDI_TEST_PNG)
diskora_test(text_format_test runtime ${CMAKE_CURRENT_LIST_DIR}/text_format_test.cpp)
target_link_libraries(text_format_test PRIVATE runtime)
