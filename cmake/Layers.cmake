# Layers: one library per source folder, each linking only to the layers below it.
#
# A library sees a folder's headers only through an include root that holds nothing but a link to
# that folder. Roots reach a library through the libraries it links, so an include of a folder
# the library does not link to (an upward include) fails to compile.

set(XYF_LAYER_ROOT ${CMAKE_BINARY_DIR}/layers)

# FOLDER may be nested (shell/tabs): its headers are then included as "shell/tabs/X.h", and the
# root holds only that sub-folder, not its siblings.
function(xyf_folder_root folder out)
  set(root ${XYF_LAYER_ROOT}/${folder})
  if(NOT EXISTS ${root}/${folder})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# xyf_layer(NAME FOLDER SOURCES... [LINKS libs...]): a static library of FOLDER's sources that
# links (publicly) to the given lower layers and packages.
function(xyf_layer name folder)
  cmake_parse_arguments(L "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  xyf_folder_root(${folder} root)
  target_include_directories(${name} PUBLIC ${root})
  if(L_LINKS)
    target_link_libraries(${name} PUBLIC ${L_LINKS})
  endif()
  set_property(GLOBAL APPEND PROPERTY XYF_LAYERS ${name})
endfunction()
