# diskora_add_resources(target script.rc [INCLUDE dir...])
#
# Compiles a module's resource script with diskora-rc at build time and links
# the result into `target` (a program or a shared library), whose module then
# owns those resources. The target must link the runtime library. Bitmaps,
# icons, cursors and #included headers are dependencies: editing one rebuilds
# the resources. The script's own folder is always on the include path.
function(diskora_add_resources target script)
  cmake_parse_arguments(PARSE_ARGV 2 RES "" "" "INCLUDE")
  get_filename_component(script_path ${script} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(script_name ${script} NAME_WE)
  get_filename_component(script_dir ${script_path} DIRECTORY)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${script_name}_res.cpp)
  set(dep ${CMAKE_CURRENT_BINARY_DIR}/${target}_${script_name}_res.d)
  set(include_args -I ${script_dir})
  foreach(dir ${RES_INCLUDE})
    get_filename_component(dir_path ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND include_args -I ${dir_path})
  endforeach()
  add_custom_command(
    OUTPUT ${out}
    COMMAND diskora-rc ${include_args} -o ${out} --depfile ${dep} ${script_path}
    DEPENDS diskora-rc ${script_path}
    DEPFILE ${dep}
    COMMENT "Compiling resources ${script_name}.rc for ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
