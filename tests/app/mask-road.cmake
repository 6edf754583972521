# The mask brush road: its own launch on its own data directory, from the first start.
set(MASK_ROAD_DATA ${CMAKE_BINARY_DIR}/road-mask-data)
set(MASK_ROAD_PICTURES ${CMAKE_BINARY_DIR}/road-mask-pictures)
add_test(NAME road-mask-clean COMMAND ${CMAKE_COMMAND} -E rm -rf ${MASK_ROAD_DATA} ${MASK_ROAD_PICTURES})
set_tests_properties(road-mask-clean PROPERTIES FIXTURES_SETUP road-mask-clean)
add_test(NAME road-mask COMMAND gramzel --headless --data-dir ${MASK_ROAD_DATA} --pictures-dir ${MASK_ROAD_PICTURES}
  --lang en --script ${CMAKE_CURRENT_LIST_DIR}/mask-road.script)
set_tests_properties(road-mask PROPERTIES FIXTURES_REQUIRED road-mask-clean WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
