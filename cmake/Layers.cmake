# The application's layers, lowest first. Each folder is one library that uses only the layers it
# names here and what those use; the build refuses anything else twice over:
#   - each layer is also linked alone as a shared library with -Wl,-z,defs, so a call into a layer
#     it may not use is an undefined symbol (default build; the sanitizer runtimes break -z defs);
#   - the test "LayerIncludes" fails on an #include of a folder a file's layer may not use.
# Tests may also use the stand-in service and the shared test helpers. A folder that does not exist
# yet is an empty layer, so its place in the order is kept.
set(ZORBE_LAYERS platform app content social reports sync answering practice settings accounts startup)
set(ZORBE_LAYER_USES_platform "")
set(ZORBE_LAYER_USES_app platform)
set(ZORBE_LAYER_USES_content app)
set(ZORBE_LAYER_USES_social content)
set(ZORBE_LAYER_USES_reports content)
set(ZORBE_LAYER_USES_sync social reports)
set(ZORBE_LAYER_USES_answering sync)
set(ZORBE_LAYER_USES_practice answering)
set(ZORBE_LAYER_USES_settings practice)
set(ZORBE_LAYER_USES_accounts settings)
set(ZORBE_LAYER_USES_startup accounts)

# ZORBE_LAYER_BELOW_<layer>: every layer that <layer> may use, directly or not.
foreach(layer ${ZORBE_LAYERS})
  set(below ${ZORBE_LAYER_USES_${layer}})
  foreach(used ${ZORBE_LAYER_USES_${layer}})
    list(APPEND below ${ZORBE_LAYER_BELOW_${used}})
  endforeach()
  list(REMOVE_DUPLICATES below)
  set(ZORBE_LAYER_BELOW_${layer} ${below})
endforeach()

option(ZORBE_LINK_CHECK "Link each layer alone with -Wl,-z,defs" ON)
if(ZORBE_SANITIZE OR ZORBE_TSAN OR ZORBE_FUZZ)
  set(ZORBE_LINK_CHECK OFF)
endif()
set(CMAKE_POSITION_INDEPENDENT_CODE ${ZORBE_LINK_CHECK})

# zorbe_<layer>: the layer's sources as a static library linking the layers it uses (and ARGN).
function(zorbe_add_layer layer)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${layer}/*.cpp)
  set(uses)
  foreach(used ${ZORBE_LAYER_USES_${layer}})
    list(APPEND uses zorbe_${used})
  endforeach()
  if(NOT sources)
    add_library(zorbe_${layer} INTERFACE)
    target_link_libraries(zorbe_${layer} INTERFACE ${uses} ${ARGN})
    return()
  endif()
  add_library(zorbe_${layer} STATIC ${sources})
  target_include_directories(zorbe_${layer} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(zorbe_${layer} PUBLIC ${uses} ${ARGN})
  if(ZORBE_LINK_CHECK)
    set(empty ${CMAKE_BINARY_DIR}/layer_check/${layer}.cpp)
    file(CONFIGURE OUTPUT ${empty} CONTENT "// The ${layer} layer linked alone: every symbol it uses must come from below.\n")
    add_library(zorbe_${layer}_alone SHARED ${empty})
    target_link_libraries(zorbe_${layer}_alone PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,zorbe_${layer}>")
    target_link_options(zorbe_${layer}_alone PRIVATE -Wl,-z,defs)
  endif()
endfunction()

# The include check: "folder=allowed;folder=allowed…" for every folder the script reads.
function(zorbe_add_layer_include_check)
  set(rules)
  foreach(layer ${ZORBE_LAYERS})
    string(REPLACE ";" "," allowed "${layer};${ZORBE_LAYER_BELOW_${layer}}")
    list(APPEND rules "${layer}=${allowed}" "tests/${layer}=${allowed},tests,standin")
  endforeach()
  list(APPEND rules "standin=standin,platform" "tests/standin=standin,app,platform,tests")
  string(REPLACE ";" "|" rules "${rules}")
  add_test(NAME LayerIncludes
           COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} "-DRULES=${rules}"
                   -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayerIncludes.cmake)
endfunction()
