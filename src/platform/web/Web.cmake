# The web build (emcc): the same sources with the browser's services, as two programs:
#   gramzel        for node, on the machine's own files (-sNODERAWFS): the road scripts run on it
#   gramzel-page   the page's program in page/, with scenes and assets packed beside it
# Exceptions are caught (scene files report faults through them); SSE2 becomes wasm SIMD.
add_compile_options(-fexceptions -msimd128 -msse2
  "SHELL:-include ${CMAKE_SOURCE_DIR}/src/platform/web/LibcxxCompat.h")
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=128MB -sTOTAL_STACK=4MB)

set(GRAMZEL_WEB_DIR ${CMAKE_SOURCE_DIR}/src/platform/web)
set(GRAMZEL_PAGE_DIR ${CMAKE_BINARY_DIR}/page)
include(${CMAKE_SOURCE_DIR}/src/platform/vision/worker/Worker.cmake)

function(gramzel_web_targets)
  # Static libraries bring their own dependencies along by hand: HEIF's decoder.
  pkg_check_modules(DE265 REQUIRED IMPORTED_TARGET libde265)
  target_link_libraries(gramzel_platform PRIVATE PkgConfig::DE265)
  target_link_options(gramzel PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sEXIT_RUNTIME=1)

  set(PAGE_ASSETS ${CMAKE_BINARY_DIR}/page-assets)
  add_executable(gramzel-page ${CMAKE_SOURCE_DIR}/src/app/main.cpp)
  target_link_libraries(gramzel-page PRIVATE gramzel_app)
  set_target_properties(gramzel-page PROPERTIES OUTPUT_NAME gramzel RUNTIME_OUTPUT_DIRECTORY ${GRAMZEL_PAGE_DIR})
  # The program's files keep their build paths inside the page, so the compiled-in scene and asset
  # folders hold there as they do on the machine.
  target_link_options(gramzel-page PRIVATE
    -sENVIRONMENT=web -sEXIT_RUNTIME=0 -sMODULARIZE=0 -lidbfs.js
    -sEXPORTED_RUNTIME_METHODS=[FS,IDBFS,callMain,addRunDependency,removeRunDependency]
    -sEXPORTED_FUNCTIONS=[_main,_malloc,_free]
    "--pre-js=${GRAMZEL_WEB_DIR}/page.pre.js" --use-preload-cache
    "--preload-file=${CMAKE_SOURCE_DIR}/scenes@${CMAKE_SOURCE_DIR}/scenes"
    "--preload-file=${PAGE_ASSETS}@${GRAMZEL_ASSET_DIR}"
    "--preload-file=${PAGE_ASSETS}.links@/gramzel-asset-links.txt")
  set_property(TARGET gramzel-page APPEND PROPERTY LINK_DEPENDS ${GRAMZEL_WEB_DIR}/page.pre.js
    ${PAGE_ASSETS}.links ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_SOURCE_DIR}/web/sw.js)

  # The fonts come in under several names; the page downloads each only once, and its pictures
  # quantised where that keeps their look.
  find_program(PNGQUANT pngquant)
  if(NOT PNGQUANT)
    set(PNGQUANT "")
  endif()
  # What the start screen and the main menu do not show comes later, in a second package the page
  # fetches once they are up: the sample photos, the stickers, the templates besides the two the
  # first screens show, and the text fonts besides the interface's own.
  set(PAGE_LATER ${CMAKE_BINARY_DIR}/page-assets-later)
  set(LATER_FILES "^(samples/teddy\\.png|stickers/.*|templates/usg_(night|sepia|wide).*|fonts/(Liberation|ComicNeue|MaterialIcons).*|fonts/text/(roboto|script)\\.ttf)$")
  add_custom_command(OUTPUT ${PAGE_ASSETS}.links
    COMMAND ${CMAKE_COMMAND} -DFROM=${GRAMZEL_ASSET_DIR} -DTO=${PAGE_ASSETS} -DMOUNT=${GRAMZEL_ASSET_DIR}
            -DLINKS=${PAGE_ASSETS}.links -DPNGQUANT=${PNGQUANT} -DLATER=${PAGE_LATER} -DLATER_FILES=${LATER_FILES}
            -P ${GRAMZEL_WEB_DIR}/StageAssets.cmake
    DEPENDS ${GRAMZEL_ASSET_DIR}/assets.txt ${GRAMZEL_WEB_DIR}/StageAssets.cmake ${GRAMZEL_WEB_DIR}/Web.cmake
    COMMENT "Staging the page's assets" VERBATIM)
  find_program(PYTHON3 python3 REQUIRED)
  add_custom_command(OUTPUT ${GRAMZEL_PAGE_DIR}/gramzel-later.js ${GRAMZEL_PAGE_DIR}/gramzel-later.data
    COMMAND ${CMAKE_COMMAND} -E make_directory ${GRAMZEL_PAGE_DIR}
    COMMAND ${PYTHON3} ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py gramzel-later.data
            --preload ${PAGE_LATER}@${GRAMZEL_ASSET_DIR} --js-output=gramzel-later.js --use-preload-cache --no-node
    WORKING_DIRECTORY ${GRAMZEL_PAGE_DIR}
    DEPENDS ${PAGE_ASSETS}.links
    COMMENT "Packing what the page fetches later" VERBATIM)
  add_custom_target(gramzel-page-assets DEPENDS ${PAGE_ASSETS}.links ${GRAMZEL_PAGE_DIR}/gramzel-later.js)
  add_dependencies(gramzel-page gramzel-page-assets)
  # The cut-out's program is built first: the service worker's id covers it too.
  gramzel_cutout_worker_target()
  add_dependencies(gramzel-page gramzel-cutout)
  add_custom_command(TARGET gramzel-page POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${CMAKE_SOURCE_DIR}/web/sw.js -DLOADER=${GRAMZEL_PAGE_DIR}/gramzel.js
            -DOUT=${GRAMZEL_PAGE_DIR}/sw.js -DINDEX_TEMPLATE=${CMAKE_SOURCE_DIR}/web/index.html
            -DINDEX_OUT=${GRAMZEL_PAGE_DIR}/index.html -P ${GRAMZEL_WEB_DIR}/StampServiceWorker.cmake
    VERBATIM)

  # The page's own files: the HTML, the manifest, the service worker and the icons.
  file(GLOB PAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*)
  list(FILTER PAGE_FILES EXCLUDE REGEX ".*/(sw\\.js|index\\.html)$")
  add_custom_target(gramzel-web-files ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${GRAMZEL_PAGE_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${PAGE_FILES} ${GRAMZEL_PAGE_DIR}/
    COMMAND ${CMAKE_COMMAND} -E copy ${GRAMZEL_ASSET_DIR}/../page-icons/icon-192.png
            ${GRAMZEL_ASSET_DIR}/../page-icons/icon-512.png ${GRAMZEL_PAGE_DIR}/
    DEPENDS ${PAGE_FILES})
  add_dependencies(gramzel-page gramzel-web-files)
endfunction()
