# Work is never lost: each road in keep/ runs on a fresh data directory (or a named earlier one) and
# saves one picture; pairs of roads that must save the same picture are compared byte for byte.
set(KEEP_ROADS ${CMAKE_BINARY_DIR}/road-keep)
add_test(NAME road-keep-clean COMMAND ${CMAKE_COMMAND} -E rm -rf ${KEEP_ROADS})
set_tests_properties(road-keep-clean PROPERTIES FIXTURES_SETUP road-keep-clean)

# keep_road(NAME [DATA OTHER] [SCENE FIRST]): runs keep/NAME.script, on OTHER's data directory when
# given, from the scene FIRST when given.
function(keep_road name)
  cmake_parse_arguments(ROAD "" "DATA;SCENE" "" ${ARGN})
  set(data ${KEEP_ROADS}/${name}/data)
  set(after road-keep-clean)
  if(ROAD_DATA)
    set(data ${KEEP_ROADS}/${ROAD_DATA}/data)
    set(after road-keep-${ROAD_DATA})
  endif()
  set(scene)
  if(ROAD_SCENE)
    set(scene --scene ${ROAD_SCENE})
  endif()
  add_test(NAME road-keep-${name} COMMAND gramzel --headless ${scene} --data-dir ${data}
    --pictures-dir ${KEEP_ROADS}/${name}/pictures --lang en --clock 2026-03-14T10:30 --script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/keep/${name}.script)
  set_tests_properties(road-keep-${name} PROPERTIES FIXTURES_REQUIRED ${after} FIXTURES_SETUP road-keep-${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()

# keep_same(A B [DIFFER]): the two roads saved the same picture (or, with DIFFER, different ones).
function(keep_same a b)
  set(how same)
  set(differ 0)
  if(ARGC GREATER 2)
    set(how differ)
    set(differ 1)
  endif()
  add_test(NAME road-keep-${how}-${a}-${b} COMMAND ${CMAKE_COMMAND} -DA=${KEEP_ROADS}/${a}/pictures
    -DB=${KEEP_ROADS}/${b}/pictures -DDIFFER=${differ} -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check/same-saved.cmake)
  set_tests_properties(road-keep-${how}-${a}-${b} PROPERTIES FIXTURES_REQUIRED "road-keep-${a};road-keep-${b}")
endfunction()

foreach(road eraser-plain eraser-stroke eraser-undo eraser-redo eraser-detour mask-paint mask-fresh)
  keep_road(${road})
endforeach()
keep_road(mask-again DATA mask-paint)
keep_road(framing-again)
keep_road(escape)
keep_road(framing-plain)
keep_road(framing-undo)
foreach(road workspace-plain workspace-edits workspace-undo workspace-redo workspace-stickers-undo)
  keep_road(${road} SCENE dev/workspace_seed)
endforeach()

keep_same(eraser-undo eraser-plain)
keep_same(eraser-redo eraser-stroke)
keep_same(eraser-detour eraser-stroke)
keep_same(mask-again mask-fresh)
keep_same(workspace-undo workspace-plain)
keep_same(workspace-redo workspace-edits)
keep_same(workspace-stickers-undo workspace-plain)
# The strokes and edits above do change the picture.
keep_same(workspace-edits workspace-plain DIFFER)
keep_same(eraser-stroke eraser-plain DIFFER)
keep_same(mask-paint mask-fresh DIFFER)

# Framing again after back gives the same crop as the first time.
add_test(NAME road-keep-framing-same-crop COMMAND ${CMAKE_COMMAND} -DLOG=${KEEP_ROADS}/framing-again/data/gramzel.log
  "-DTEXT=Crop 640x480 from (80, 348)" -DCOUNT=2 -P ${CMAKE_CURRENT_LIST_DIR}/check/crop-lines.cmake)
set_tests_properties(road-keep-framing-same-crop PROPERTIES FIXTURES_REQUIRED road-keep-framing-again)

# Framing gestures taken back give the crop of the frame without them.
add_test(NAME road-keep-framing-undo-crop COMMAND ${CMAKE_COMMAND} -DA=${KEEP_ROADS}/framing-undo/data/gramzel.log
  -DB=${KEEP_ROADS}/framing-plain/data/gramzel.log -P ${CMAKE_CURRENT_LIST_DIR}/check/same-crop.cmake)
set_tests_properties(road-keep-framing-undo-crop PROPERTIES FIXTURES_REQUIRED "road-keep-framing-undo;road-keep-framing-plain")

# The app killed at random moments while it saves: every next start has the last complete project.
# (Native only: it kills the program's own process, which the web build runs inside node.)
if(NOT EMSCRIPTEN)
  add_test(NAME road-keep-kill-while-saving COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/kill-while-saving.sh
    $<TARGET_FILE:gramzel> ${CMAKE_CURRENT_LIST_DIR}/keep ${CMAKE_BINARY_DIR}/road-kill)
  set_tests_properties(road-keep-kill-while-saving PROPERTIES WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
endif()
