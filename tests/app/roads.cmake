# Whole roads through the app, headless, driven by the scripts beside this file. The gallery road
# runs as the second launch on the first road's data directory.
set(ROAD_DATA ${CMAKE_BINARY_DIR}/road-data)
set(ROAD_PICTURES ${CMAKE_BINARY_DIR}/road-pictures)
add_test(NAME road-clean COMMAND ${CMAKE_COMMAND} -E rm -rf ${ROAD_DATA} ${ROAD_PICTURES})
set_tests_properties(road-clean PROPERTIES FIXTURES_SETUP road-clean)
add_test(NAME road-first COMMAND gramzel --headless --data-dir ${ROAD_DATA} --pictures-dir ${ROAD_PICTURES}
  --lang en --script ${CMAKE_CURRENT_LIST_DIR}/first-road.script)
set_tests_properties(road-first PROPERTIES FIXTURES_REQUIRED road-clean FIXTURES_SETUP road-first
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
add_test(NAME road-gallery COMMAND gramzel --headless --data-dir ${ROAD_DATA} --pictures-dir ${ROAD_PICTURES}
  --lang en --photo ${GRAMZEL_ASSET_DIR}/samples/teddy.png --script ${CMAKE_CURRENT_LIST_DIR}/gallery-road.script)
set_tests_properties(road-gallery PROPERTIES FIXTURES_REQUIRED road-first WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
