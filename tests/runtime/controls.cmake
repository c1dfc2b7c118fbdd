# Standard controls, dialogs, message boxes, the system menu, the open-file
# dialog and the 3D look.
set(DLG_FIXTURES ${CMAKE_CURRENT_SOURCE_DIR}/fixtures)
foreach(t dlg_look_test)
  diskora_test(${t} runtime ${CMAKE_CURRENT_LIST_DIR}/${t}.cpp)
  target_link_libraries(${t} PRIVATE runtime)
  target_include_directories(${t} PRIVATE ${DLG_FIXTURES} ${CMAKE_CURRENT_LIST_DIR})
  diskora_add_resources(${t} fixtures/dlg_program.rc)
endforeach()
foreach(t dlg_manager_test dlg_openfile_test dlg_sysmenu_test ctl_button_test ctl_edit_test ctl_listbox_test ctl_combobox_test ctl_static_test)
  diskora_test(${t} runtime ${CMAKE_CURRENT_LIST_DIR}/${t}.cpp)
  target_link_libraries(${t} PRIVATE runtime)
  target_include_directories(${t} PRIVATE ${DLG_FIXTURES} ${CMAKE_CURRENT_LIST_DIR})
  diskora_add_resources(${t} fixtures/dlg_program.rc)
endforeach()
# The manager's tests load RESTEST.DLL (res.cmake) for its global class; the
# dependency is added once every part of this folder is read.
function(dlg_depend_on_restest)
  if(TARGET res_test_library)
    add_dependencies(dlg_manager_test res_test_library)
  endif()
endfunction()
cmake_language(DEFER CALL dlg_depend_on_restest)
