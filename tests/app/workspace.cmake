# The workspace road: it starts from the stand-in for the eraser, which makes a cut-out of the sample
# face, on its own data directory.
set(WORKSPACE_ROAD_DATA ${CMAKE_BINARY_DIR}/road-workspace-data)
add_test(NAME road-workspace-clean COMMAND ${CMAKE_COMMAND} -E rm -rf ${WORKSPACE_ROAD_DATA})
set_tests_properties(road-workspace-clean PROPERTIES FIXTURES_SETUP road-workspace-clean)
add_test(NAME road-workspace COMMAND gramzel --headless --scene dev/workspace_seed --data-dir ${WORKSPACE_ROAD_DATA}
  --lang en --script ${CMAKE_CURRENT_LIST_DIR}/workspace-road.script)
set_tests_properties(road-workspace PROPERTIES FIXTURES_REQUIRED road-workspace-clean WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
