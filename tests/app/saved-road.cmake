# The picture the first road saved, decoded and checked by the test program.
add_test(NAME road-saved-png COMMAND gramzel-tests --gtest_filter=RoadPicture.*)
set_tests_properties(road-saved-png PROPERTIES FIXTURES_REQUIRED road-first
  ENVIRONMENT "GRAMZEL_ROAD_PICTURES=${CMAKE_BINARY_DIR}/road-pictures;GRAMZEL_QUIET=1")
