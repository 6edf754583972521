# The road scripts/run takes without a display must keep reaching the main menu.
set(RUN_SCRIPT_DATA ${CMAKE_BINARY_DIR}/run-script-data)
add_test(NAME road-run-script-clean COMMAND ${CMAKE_COMMAND} -E rm -rf ${RUN_SCRIPT_DATA})
set_tests_properties(road-run-script-clean PROPERTIES FIXTURES_SETUP road-run-script-clean)
add_test(NAME road-run-script COMMAND gramzel --headless --data-dir ${RUN_SCRIPT_DATA}
  --pictures-dir ${RUN_SCRIPT_DATA}/pictures --script ${CMAKE_SOURCE_DIR}/scripts/lib/to-main-menu.script)
set_tests_properties(road-run-script PROPERTIES FIXTURES_REQUIRED road-run-script-clean
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
