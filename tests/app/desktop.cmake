# Roads through the app in a landscape desktop window beside the same roads at a phone's size, each
# on a fresh data directory of its own.
foreach(size 540x960 1280x800)
  set(data ${CMAKE_BINARY_DIR}/road-framing-crop-${size})
  add_test(NAME road-framing-crop-${size}-clean COMMAND ${CMAKE_COMMAND} -E rm -rf ${data})
  set_tests_properties(road-framing-crop-${size}-clean PROPERTIES FIXTURES_SETUP road-framing-crop-${size}-clean)
  add_test(NAME road-framing-crop-${size} COMMAND gramzel --headless --size ${size} --data-dir ${data}
    --pictures-dir ${data}/pictures --lang en --script ${CMAKE_CURRENT_LIST_DIR}/framing-crop-road.script)
  set_tests_properties(road-framing-crop-${size} PROPERTIES FIXTURES_REQUIRED road-framing-crop-${size}-clean
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
endforeach()

# The keyboard alone from the first launch to a new project, in a landscape window.
set(KEYBOARD_ROAD_DATA ${CMAKE_BINARY_DIR}/road-keyboard-data)
add_test(NAME road-keyboard-clean COMMAND ${CMAKE_COMMAND} -E rm -rf ${KEYBOARD_ROAD_DATA})
set_tests_properties(road-keyboard-clean PROPERTIES FIXTURES_SETUP road-keyboard-clean)
add_test(NAME road-keyboard COMMAND gramzel --headless --size 1280x800 --data-dir ${KEYBOARD_ROAD_DATA}
  --pictures-dir ${KEYBOARD_ROAD_DATA}/pictures --lang en --script ${CMAKE_CURRENT_LIST_DIR}/keyboard-road.script)
set_tests_properties(road-keyboard PROPERTIES FIXTURES_REQUIRED road-keyboard-clean WORKING_DIRECTORY ${CMAKE_BINARY_DIR})

# The real window's start on X servers (run with Xvfb where it is installed, skipped elsewhere).
if(NOT EMSCRIPTEN)
  add_test(NAME road-window-start COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/window-start.sh $<TARGET_FILE:gramzel>
    ${CMAKE_BINARY_DIR}/road-window-start)
  set_tests_properties(road-window-start PROPERTIES WORKING_DIRECTORY ${CMAKE_BINARY_DIR} SKIP_RETURN_CODE 77)
endif()
