# The project on disk: a composition made and saved in one launch, the app ended, and a later launch
# straight into the workspace saves the same picture.
set(PROJECT_ROAD ${CMAKE_BINARY_DIR}/road-project)
add_test(NAME road-project-clean COMMAND ${CMAKE_COMMAND} -E rm -rf ${PROJECT_ROAD})
set_tests_properties(road-project-clean PROPERTIES FIXTURES_SETUP road-project-clean)
add_test(NAME road-project-before COMMAND gramzel --headless --scene dev/workspace_seed --data-dir ${PROJECT_ROAD}/data
  --pictures-dir ${PROJECT_ROAD}/before --lang en --clock 2026-03-14T10:30 --script ${CMAKE_CURRENT_LIST_DIR}/project-before.script)
set_tests_properties(road-project-before PROPERTIES FIXTURES_REQUIRED road-project-clean
  FIXTURES_SETUP road-project-before WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
add_test(NAME road-project-after COMMAND gramzel --headless --scene Workspace --data-dir ${PROJECT_ROAD}/data
  --pictures-dir ${PROJECT_ROAD}/after --lang en --clock 2026-03-14T10:30 --script ${CMAKE_CURRENT_LIST_DIR}/project-after.script)
set_tests_properties(road-project-after PROPERTIES FIXTURES_REQUIRED road-project-before
  FIXTURES_SETUP road-project-after WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
add_test(NAME road-project-same COMMAND ${CMAKE_COMMAND} -DA=${PROJECT_ROAD}/before -DB=${PROJECT_ROAD}/after
  -P ${CMAKE_CURRENT_LIST_DIR}/check/same-saved.cmake)
set_tests_properties(road-project-same PROPERTIES FIXTURES_REQUIRED road-project-after)
