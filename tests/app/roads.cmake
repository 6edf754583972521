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

# A phone's HEIC photo through the gallery road, on a fresh data directory of its own; the file is
# made from a sample picture by Debian's heif-enc.
set(ROAD_HEIC_DATA ${CMAKE_BINARY_DIR}/road-heic-data)
set(ROAD_HEIC ${CMAKE_BINARY_DIR}/road-photo.heic)
add_test(NAME road-heic-clean COMMAND ${CMAKE_COMMAND} -E rm -rf ${ROAD_HEIC_DATA} ${ROAD_HEIC})
set_tests_properties(road-heic-clean PROPERTIES FIXTURES_SETUP road-heic-clean)
add_test(NAME road-heic-photo COMMAND heif-enc -q 80 -p preset=ultrafast -p x265:pools=2 -o ${ROAD_HEIC}
  ${GRAMZEL_ASSET_DIR}/samples/teddy.png)
set_tests_properties(road-heic-photo PROPERTIES FIXTURES_REQUIRED road-heic-clean FIXTURES_SETUP road-heic-photo)
add_test(NAME road-heic COMMAND gramzel --headless --data-dir ${ROAD_HEIC_DATA}
  --pictures-dir ${ROAD_HEIC_DATA}/pictures --lang en --photo ${ROAD_HEIC}
  --script ${CMAKE_CURRENT_LIST_DIR}/heic-road.script)
set_tests_properties(road-heic PROPERTIES FIXTURES_REQUIRED road-heic-photo WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
