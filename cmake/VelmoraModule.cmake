# A module shows only the headers it names, each under its folder's name ("kit/graphics.h"), in
# an include root of its own in the build tree. A file sees a module's headers only when its
# target links that module, so the build itself keeps the floors.
function(velmora_headers target)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(header ${ARGN})
    get_filename_component(subfolder ${root}/${folder}/${header} DIRECTORY)
    file(MAKE_DIRECTORY ${subfolder})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${root}/${folder}/${header} SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE $<BUILD_INTERFACE:${root}>)
  else()
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
  endif()
endfunction()

# A module the program loads at first use (kit/modules.h), named once:
#   velmora_module(NAME SOURCES file... [LINK library...])
# builds velmora-NAME.so beside the program, exporting its one entry, velmora_NAME_entry, and
# nothing else; every symbol it uses is resolved at its own link, since the program exports none
# (what a window module needs of the program comes through its entry). It is installed where the
# installed program looks for it (sys/program_module.h), so the package has it too, and the
# program is not built without it.
function(velmora_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINK")
  set(target velmora_${name})
  add_library(${target} MODULE ${arg_SOURCES})
  target_link_libraries(${target} PRIVATE velmora_module_api ${arg_LINK})
  set(exports ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
  file(CONFIGURE OUTPUT ${exports}
    CONTENT "{\n  global: velmora_${name}_entry;\n  local: *;\n};\n")
  target_link_options(${target} PRIVATE -Wl,--version-script=${exports})
  # clang's sanitizers leave their runtime to the program: their modules link with it undefined.
  if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME velmora-${name}
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR} LINK_DEPENDS ${exports})
  install(TARGETS ${target} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/velmora)
  set_property(GLOBAL APPEND PROPERTY VELMORA_MODULES ${target})
endfunction()

# The modules made so far, for the program to depend on.
function(velmora_modules out)
  get_property(modules GLOBAL PROPERTY VELMORA_MODULES)
  set(${out} ${modules} PARENT_SCOPE)
endfunction()
