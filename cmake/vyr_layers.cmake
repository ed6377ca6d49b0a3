# The layers of the tree, from the bottom up:
#
#   0 core      toolkit/, core/, engine/, net/ (and the build's own targets at the top)
#   1 libs      libs/, composer/
#   2 plugins   plugins/
#   3 programs  programs/
#   4 tools     tools/, bench/
#
# A target may link targets of its own layer and of the layers below, and may
# take include folders from them; never from a layer above. The layer of a
# target, and of an include folder, is the one of the top folder it sits in.
# One exception: the core may link the libraries of libs/ that stand on
# nothing of the core (the foundation ones: nesting bound, storage text,
# pinhole camera, node blocks, console pauses), as the core's own parts.
# vyr_finish_targets() checks every target: each one that links or includes
# upward is reported, and the configuration fails.

set(_VYR_LAYER_NAMES core libs plugins programs tools)

# Layer number of a path inside the source tree in `out`; -1 for a path
# outside it (system and third-party folders).
function(_vyr_layer_of_path path out)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${path})
  if(rel MATCHES "^\\.\\./" OR IS_ABSOLUTE "${rel}")
    set(${out} -1 PARENT_SCOPE)
    return()
  endif()
  string(REGEX REPLACE "/.*" "" top "${rel}")
  if(top MATCHES "^(libs|composer)$")
    set(${out} 1 PARENT_SCOPE)
  elseif(top STREQUAL "plugins")
    set(${out} 2 PARENT_SCOPE)
  elseif(top STREQUAL "programs")
    set(${out} 3 PARENT_SCOPE)
  elseif(top MATCHES "^(tools|bench)$")
    set(${out} 4 PARENT_SCOPE)
  else()
    set(${out} 0 PARENT_SCOPE)
  endif()
endfunction()

# Layer of a target of this project in `out`; -1 for imported targets and
# names that are no target (system libraries, link options).
function(_vyr_layer_of_target target out)
  if(NOT TARGET ${target})
    set(${out} -1 PARENT_SCOPE)
    return()
  endif()
  get_target_property(imported ${target} IMPORTED)
  get_target_property(aliased ${target} ALIASED_TARGET)
  if(aliased)
    set(target ${aliased})
  endif()
  if(imported)
    set(${out} -1 PARENT_SCOPE)
    return()
  endif()
  get_target_property(dir ${target} SOURCE_DIR)
  _vyr_layer_of_path(${dir} layer)
  set(${out} ${layer} PARENT_SCOPE)
endfunction()

# The plain entries of a property's list: generator expressions that only
# wrap one value ($<BUILD_INTERFACE:x>, $<LINK_ONLY:x>) give their value, the
# others are left out.
function(_vyr_plain_entries values out)
  set(plain)
  foreach(value ${values})
    if(value MATCHES "^\\$<(BUILD_INTERFACE|LINK_ONLY):([^$<>]*)>$")
      list(APPEND plain ${CMAKE_MATCH_2})
    elseif(NOT value MATCHES "\\$<")
      list(APPEND plain ${value})
    endif()
  endforeach()
  set(${out} ${plain} PARENT_SCOPE)
endfunction()

# Every target that `target` reaches through its links, directly or through
# other targets' links, in `out` (`target` itself first; imported targets
# included).
function(_vyr_reachable_targets target out)
  set(pending ${target})
  set(seen)
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(type ${current} TYPE)
    set(properties INTERFACE_LINK_LIBRARIES)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      list(APPEND properties LINK_LIBRARIES)
    endif()
    foreach(property ${properties})
      get_target_property(values ${current} ${property})
      if(values)
        _vyr_plain_entries("${values}" values)
        list(APPEND pending ${values})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# TRUE in `out` when `target` reaches a target of layer `wanted` through its
# links.
function(_vyr_reaches_layer target wanted out)
  _vyr_reachable_targets(${target} reached)
  list(POP_FRONT reached)
  foreach(other ${reached})
    _vyr_layer_of_target(${other} layer)
    if(layer EQUAL wanted)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

function(_vyr_check_target_layer target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "UTILITY")
    return()
  endif()
  _vyr_layer_of_target(${target} layer)
  if(layer LESS 0)
    return()
  endif()
  list(GET _VYR_LAYER_NAMES ${layer} layer_name)

  set(links)
  set(includes)
  set(properties INTERFACE_LINK_LIBRARIES INTERFACE_INCLUDE_DIRECTORIES)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    list(APPEND properties LINK_LIBRARIES INCLUDE_DIRECTORIES)
  endif()
  foreach(property ${properties})
    get_target_property(values ${target} ${property})
    if(NOT values)
      continue()
    endif()
    _vyr_plain_entries("${values}" values)
    if(property MATCHES "LINK_LIBRARIES$")
      list(APPEND links ${values})
    else()
      list(APPEND includes ${values})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES links)
  list(REMOVE_DUPLICATES includes)

  foreach(link ${links})
    _vyr_layer_of_target(${link} other)
    if(layer EQUAL 0 AND other EQUAL 1)
      _vyr_reaches_layer(${link} 0 on_core)
      if(NOT on_core)
        continue()
      endif()
    endif()
    if(other GREATER layer)
      list(GET _VYR_LAYER_NAMES ${other} other_name)
      get_target_property(other_dir ${link} SOURCE_DIR)
      file(RELATIVE_PATH other_dir ${CMAKE_SOURCE_DIR} ${other_dir})
      message(SEND_ERROR "Layering: ${target} (${layer_name}) links ${link} of ${other_dir}/ (${other_name}); "
                         "move what both need to the lower layer")
    endif()
  endforeach()
  foreach(include ${includes})
    if(NOT IS_ABSOLUTE "${include}")
      continue()
    endif()
    _vyr_layer_of_path(${include} other)
    if(other GREATER layer)
      list(GET _VYR_LAYER_NAMES ${other} other_name)
      file(RELATIVE_PATH other_dir ${CMAKE_SOURCE_DIR} ${include})
      message(SEND_ERROR "Layering: ${target} (${layer_name}) includes ${other_dir}/ (${other_name}); "
                         "move what both need to the lower layer")
    endif()
  endforeach()
endfunction()
