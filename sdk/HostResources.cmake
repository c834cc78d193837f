# host_add_resources(<target> <rcfile>)
# Compiles the resource script with host_rc into a C++ source in the build tree and adds it to <target>, which
# then exports HostStandInResources(). The script stays the one source of the module's strings and dialogs.
function(host_add_resources target rcfile)
  get_filename_component(script "${rcfile}" ABSOLUTE)
  get_filename_component(stem "${rcfile}" NAME_WE)
  set(generated "${CMAKE_CURRENT_BINARY_DIR}/${target}_${stem}_resources.cpp")
  add_custom_command(
    OUTPUT "${generated}"
    COMMAND host_rc "${script}" -o "${generated}" --depfile "${generated}.d"
    DEPENDS "${script}" host_rc
    DEPFILE "${generated}.d"
    COMMENT "Compiling resource script ${stem}.rc for ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE "${generated}")
  # The generated source includes sdk/resource_section.h from the project root, one folder above this file.
  get_filename_component(root "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/.." ABSOLUTE)
  target_include_directories(${target} PRIVATE "${root}")
endfunction()
