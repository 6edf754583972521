# Roads of the sticker library and the workspace's stickers and texts. They start at the workspace
# and the library directly, each on its own data directory.
set(STICKER_ROAD_DATA ${CMAKE_BINARY_DIR}/road-stickers-data)
add_test(NAME road-stickers-clean COMMAND ${CMAKE_COMMAND} -E rm -rf ${STICKER_ROAD_DATA})
set_tests_properties(road-stickers-clean PROPERTIES FIXTURES_SETUP road-stickers-clean)
add_test(NAME road-stickers COMMAND gramzel --headless --scene Workspace --data-dir ${STICKER_ROAD_DATA}/workspace
  --lang en --script ${CMAKE_CURRENT_LIST_DIR}/stickers-road.script)
set_tests_properties(road-stickers PROPERTIES FIXTURES_REQUIRED road-stickers-clean WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
add_test(NAME road-user-sticker COMMAND gramzel --headless --scene StickerLibrary --data-dir ${STICKER_ROAD_DATA}/user
  --lang pl --photo ${GRAMZEL_ASSET_DIR}/samples/teddy.png --script ${CMAKE_CURRENT_LIST_DIR}/user-sticker-road.script)
set_tests_properties(road-user-sticker PROPERTIES FIXTURES_REQUIRED road-stickers-clean WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
