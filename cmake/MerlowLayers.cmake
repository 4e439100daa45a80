# The layers' include roots. Sources include headers by root-relative paths ("engine/CLimiterEngine.h"), so
# one include path holding the whole source tree would let any folder include any other. Instead each layer
# folder gets a root of its own in the build tree, holding a single link, <layer> -> the source folder:
#
#   <build>/layers/engine/engine -> <source>/engine
#
# A layer's targets carry their root as a public include directory, so a target sees its own layer and,
# through target_link_libraries, exactly the layers it links. An include of a layer a target does not link
# does not compile: the link graph is the include graph. tests/layers checks that it stays so.

# merlow_layer_root(<layer>): the include root of <layer> (a top-level source folder), made on first use.
function(merlow_layer_root layer out)
  set(root ${CMAKE_BINARY_DIR}/layers/${layer})
  if(NOT IS_SYMLINK ${root}/${layer})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${layer} ${root}/${layer} SYMBOLIC)
  endif()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# merlow_layer_headers(<target> [INTERFACE]): <target> belongs to the layer of the calling folder and shows
# that layer's headers to whoever links it (INTERFACE for a header-only target).
function(merlow_layer_headers target)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" layer "${folder}")
  merlow_layer_root(${layer} root)
  if("INTERFACE" IN_LIST ARGN)
    target_include_directories(${target} INTERFACE $<BUILD_INTERFACE:${root}>)
  else()
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
  endif()
endfunction()
