# Gives a layer an include root of its own: a folder in the build tree that
# holds nothing but a link to the layer's folder. "engine/..." then resolves
# for the engine and whatever links it, and a layer cannot even find the
# headers of one above it. The layer check backs this with a clearer message.
function(fartgame_include_root target folder scope)
  set(root "${CMAKE_BINARY_DIR}/include-roots/${folder}")
  if(NOT EXISTS "${root}/${folder}")
    file(MAKE_DIRECTORY "${root}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} "${root}")
endfunction()
