# --photo answers one request only: the second pick from the gallery goes to the file chooser,
# which this run has none of (PATH leads nowhere), so the picture source says so and stays.
set(PHOTO_ONCE_DATA ${CMAKE_BINARY_DIR}/photo-once-data)
add_test(NAME road-photo-once-clean COMMAND ${CMAKE_COMMAND} -E rm -rf ${PHOTO_ONCE_DATA})
set_tests_properties(road-photo-once-clean PROPERTIES FIXTURES_SETUP road-photo-once-clean)
add_test(NAME road-photo-once COMMAND gramzel --headless --scene PictureSource --data-dir ${PHOTO_ONCE_DATA}
  --pictures-dir ${PHOTO_ONCE_DATA}/pictures --lang en --photo ${GRAMZEL_ASSET_DIR}/samples/teddy.png
  --script ${CMAKE_CURRENT_LIST_DIR}/photo-once-road.script)
set_tests_properties(road-photo-once PROPERTIES FIXTURES_REQUIRED road-photo-once-clean
  ENVIRONMENT "PATH=${PHOTO_ONCE_DATA}/no-programs" WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
