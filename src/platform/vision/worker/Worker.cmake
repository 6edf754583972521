# The page's cut-out program (gramzel-cutout.js, .wasm and .data in page/): the cut-out's functions
# with the vision library that scripts/web-deps builds, run by the page in a Web Worker. The face
# cascade comes from the machine's installed data package, packed beside the program.
function(gramzel_cutout_worker_target)
  find_package(OpenCV CONFIG REQUIRED COMPONENTS core imgproc objdetect
    PATHS $ENV{GRAMZEL_WEB_DEPS}/lib/cmake/opencv4 NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  find_file(GRAMZEL_FACE_CASCADE haarcascade_frontalface_alt2.xml
    PATHS /usr/share/opencv4/haarcascades /usr/share/opencv/haarcascades NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(dir ${CMAKE_SOURCE_DIR}/src/platform/vision)
  add_executable(gramzel-cutout ${dir}/worker/CutoutWorker.cpp ${dir}/SubjectCutout.cpp)
  target_include_directories(gramzel-cutout PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_include_directories(gramzel-cutout SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
  target_compile_definitions(gramzel-cutout PRIVATE GRAMZEL_HAVE_OPENCV=1)
  target_compile_options(gramzel-cutout PRIVATE -Oz)
  target_link_libraries(gramzel-cutout PRIVATE opencv_objdetect opencv_imgproc opencv_core)
  set_target_properties(gramzel-cutout PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${GRAMZEL_PAGE_DIR})
  target_link_options(gramzel-cutout PRIVATE -Oz -sENVIRONMENT=worker -sMODULARIZE=0 -sEXIT_RUNTIME=0
    -sINITIAL_MEMORY=32MB -sALLOW_MEMORY_GROWTH=1 -sFILESYSTEM=1
    -sEXPORTED_FUNCTIONS=[_malloc,_free,_gzc_cutout,_gzc_find_face,_gzc_error]
    -sEXPORTED_RUNTIME_METHODS=[UTF8ToString]
    "--pre-js=${dir}/worker/cutout-worker.pre.js"
    "--preload-file=${GRAMZEL_FACE_CASCADE}@/usr/share/opencv4/haarcascades/haarcascade_frontalface_alt2.xml")
  set_property(TARGET gramzel-cutout APPEND PROPERTY LINK_DEPENDS ${dir}/worker/cutout-worker.pre.js)
endfunction()
