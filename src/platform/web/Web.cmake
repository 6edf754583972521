# The web build (emcc): the same sources with the browser's services, as two programs:
#   gramzel        for node, on the machine's own files (-sNODERAWFS): the road scripts run on it
#   gramzel-page   the page's program in page/, with scenes and assets packed beside it
# Exceptions are caught (scene files report faults through them); SSE2 becomes wasm SIMD.
add_compile_options(-fexceptions -msimd128 -msse2
  "SHELL:-include ${CMAKE_SOURCE_DIR}/src/platform/web/LibcxxCompat.h")
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=128MB -sTOTAL_STACK=4MB)
# The threaded page program (scripts/web build makes it in build-web-mt/, from the libraries built
# with -pthread): shared memory needs -pthread on every object and on the link.
option(GRAMZEL_WEB_THREADS "build only the page's threaded program (gramzel-mt)" OFF)
if(GRAMZEL_WEB_THREADS)
  add_compile_options(-pthread)
  add_link_options(-pthread)
endif()

set(GRAMZEL_WEB_DIR ${CMAKE_SOURCE_DIR}/src/platform/web)
set(GRAMZEL_PAGE_DIR ${CMAKE_BINARY_DIR}/page)
include(${CMAKE_SOURCE_DIR}/src/platform/vision/worker/Worker.cmake)

# The threaded variant of the page's program, written beside the single-thread one in the page
# folder of the main web build (GRAMZEL_MAIN_PAGE_DIR), on the assets that build staged. Its render
# pool has two workers besides the main thread. Its web workers are made as the program starts (a
# thread asked for later, with none made, would only start once the main thread gave way): enough
# for the render pool, the picture decoders, the project's writer and a photo's loader; past them a
# thread is refused (as on the single-thread program) and its work done in line. They load
# while the package comes, not before main() (the render pool's caller takes every band a worker
# has not yet taken).
function(gramzel_threaded_page_target)
  set(MAIN_PAGE_ASSETS ${GRAMZEL_MAIN_PAGE_DIR}/../page-assets)
  if(NOT EXISTS ${MAIN_PAGE_ASSETS}.links)
    message(FATAL_ERROR "the threaded page program needs the single-thread build's staged assets")
  endif()
  set_target_properties(gramzel PROPERTIES EXCLUDE_FROM_ALL ON)
  target_compile_definitions(gramzel_app PUBLIC GRAMZEL_RENDER_THREADS=3)
  add_executable(gramzel-page ${CMAKE_SOURCE_DIR}/src/app/main.cpp)
  target_link_libraries(gramzel-page PRIVATE gramzel_app)
  set_target_properties(gramzel-page PROPERTIES OUTPUT_NAME gramzel-mt RUNTIME_OUTPUT_DIRECTORY ${GRAMZEL_MAIN_PAGE_DIR})
  target_link_options(gramzel-page PRIVATE
    -sENVIRONMENT=web,worker -sEXIT_RUNTIME=0 -sMODULARIZE=0 -lidbfs.js -sPTHREAD_POOL_SIZE=8 -sPTHREAD_POOL_DELAY_LOAD=1
    -sPTHREAD_POOL_SIZE_STRICT=2
    -sEXPORTED_RUNTIME_METHODS=[FS,IDBFS,callMain,addRunDependency,removeRunDependency]
    -sEXPORTED_FUNCTIONS=[_main,_malloc,_free]
    "--pre-js=${GRAMZEL_WEB_DIR}/page.pre.js" --use-preload-cache
    "--preload-file=${CMAKE_SOURCE_DIR}/scenes@${CMAKE_SOURCE_DIR}/scenes"
    "--preload-file=${MAIN_PAGE_ASSETS}@${GRAMZEL_ASSET_DIR}"
    "--preload-file=${MAIN_PAGE_ASSETS}.links@/gramzel-asset-links.txt")
  set_property(TARGET gramzel-page APPEND PROPERTY LINK_DEPENDS ${GRAMZEL_WEB_DIR}/page.pre.js
    ${MAIN_PAGE_ASSETS}.links)
endfunction()

function(gramzel_web_targets)
  # Static libraries bring their own dependencies along by hand: HEIF's decoder.
  pkg_check_modules(DE265 REQUIRED IMPORTED_TARGET libde265)
  target_link_libraries(gramzel_platform PRIVATE PkgConfig::DE265)
  if(GRAMZEL_WEB_THREADS)
    gramzel_threaded_page_target()
    return()
  endif()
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
    ${PAGE_ASSETS}.links)

  # The fonts come in under several names; the page downloads each only once, and its pictures and
  # interface fonts made small (see StageAssets.cmake) with what the machine has of the tools.
  find_program(PNGQUANT pngquant)
  if(NOT PNGQUANT)
    set(PNGQUANT "")
  endif()
  set(PAGE_WEBP ${GRAMZEL_ASSET_DIR}/../gramzel-page-webp)
  if(NOT EXISTS ${PAGE_WEBP})
    set(PAGE_WEBP "")
  endif()
  find_program(FONT_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
  if(FONT_PYTHON)
    execute_process(COMMAND ${FONT_PYTHON} -c "import fontTools.subset" RESULT_VARIABLE no_font_tools
      OUTPUT_QUIET ERROR_QUIET)
    if(no_font_tools)
      set(FONT_PYTHON "")
    endif()
  endif()
  # Only what the start screen shows comes first. The main menu's pictures follow in a small package
  # the page fetches as soon as the start screen is up; the rest (the other samples, stickers,
  # templates, icons and the default and small text fonts) in a second one after it. The larger
  # text fonts besides the default come when a picture is first begun (the workspace waits for
  # them). The icon font only made icons at build time. Photos go lossy (high quality); the scans'
  # maps stay exact.
  set(PAGE_MENU ${CMAKE_BINARY_DIR}/page-assets-menu)
  set(PAGE_FONTS ${CMAKE_BINARY_DIR}/page-assets-fonts)
  set(PAGE_LATER ${CMAKE_BINARY_DIR}/page-assets-later)
  set(ONUSE_FILES "^fonts/(LiberationSerif-Regular|text/roboto|text/dejavu)\\.ttf$")
  set(OMIT_FILES "^fonts/MaterialIcons-Regular\\.ttf$")
  set(FIRST_FILES "^(fonts/DejaVuSans(-Bold|Mono)?\\.ttf|samples/face\\.png|templates/usg_classic(_scan)?\\.(png|json)|ui/(background|button_primary|button_secondary|panel|white)\\.png)$")
  set(NEXT_FILES "^(icons/(arrow_back|close|image|info|mail|share)\\.png|samples/cat\\.png|templates/usg_warm(_scan)?\\.(png|json)|ui/icon_circle\\.png)$")
  set(LOSSY_FILES "^(samples/[a-z]+(_thumb)?|templates/usg_[a-z]+(_thumb)?|ui/background)\\.png$")
  set(SUBSET_FILES "^fonts/DejaVuSans(-Bold|Mono)?\\.ttf$")
  add_custom_command(OUTPUT ${PAGE_ASSETS}.links
    COMMAND ${CMAKE_COMMAND} -DFROM=${GRAMZEL_ASSET_DIR} -DTO=${PAGE_ASSETS} -DMOUNT=${GRAMZEL_ASSET_DIR}
            -DLINKS=${PAGE_ASSETS}.links -DPNGQUANT=${PNGQUANT} -DLATER=${PAGE_LATER} -DFIRST_FILES=${FIRST_FILES}
            -DNEXT=${PAGE_MENU} -DNEXT_FILES=${NEXT_FILES} -DONUSE=${PAGE_FONTS} -DONUSE_FILES=${ONUSE_FILES}
            -DOMIT_FILES=${OMIT_FILES}
            -DWEBP=${PAGE_WEBP} -DLOSSY_FILES=${LOSSY_FILES} -DFONT_PYTHON=${FONT_PYTHON} -DSUBSET_FILES=${SUBSET_FILES}
            -P ${GRAMZEL_WEB_DIR}/StageAssets.cmake
    DEPENDS ${GRAMZEL_ASSET_DIR}/assets.txt ${GRAMZEL_WEB_DIR}/StageAssets.cmake ${GRAMZEL_WEB_DIR}/Web.cmake ${PAGE_WEBP}
    COMMENT "Staging the page's assets" VERBATIM)
  find_program(PYTHON3 python3 REQUIRED)
  find_program(PAGE_NODE node REQUIRED)
  set(PACKAGES "")
  foreach(part menu later fonts)
    string(TOUPPER ${part} upper)
    add_custom_command(OUTPUT ${GRAMZEL_PAGE_DIR}/gramzel-${part}.js ${GRAMZEL_PAGE_DIR}/gramzel-${part}.data
      COMMAND ${CMAKE_COMMAND} -E make_directory ${GRAMZEL_PAGE_DIR}
      COMMAND ${PYTHON3} ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py gramzel-${part}.data
              --preload ${PAGE_${upper}}@${GRAMZEL_ASSET_DIR} --js-output=gramzel-${part}.js --use-preload-cache --no-node
      WORKING_DIRECTORY ${GRAMZEL_PAGE_DIR}
      DEPENDS ${PAGE_ASSETS}.links
      COMMENT "Packing what the page fetches after the start screen (${part})" VERBATIM)
    list(APPEND PACKAGES ${GRAMZEL_PAGE_DIR}/gramzel-${part}.js ${GRAMZEL_PAGE_DIR}/gramzel-${part}.data)
  endforeach()
  add_custom_target(gramzel-page-assets DEPENDS ${PAGE_ASSETS}.links ${PACKAGES})
  add_dependencies(gramzel-page gramzel-page-assets)
  # The cut-out's program is built first: the service worker's id and the compressed copies cover
  # it too.
  gramzel_cutout_worker_target()
  add_dependencies(gramzel-page gramzel-cutout)
  # Once everything the page loads is there: the service worker and the page get the build's id and
  # sizes, and each file its compressed copies.
  file(GLOB PAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*)
  add_custom_command(OUTPUT ${GRAMZEL_PAGE_DIR}/sw.js ${GRAMZEL_PAGE_DIR}/index.html
    COMMAND ${CMAKE_COMMAND} -E rm -f ${GRAMZEL_PAGE_DIR}/sw.js ${GRAMZEL_PAGE_DIR}/index.html
    COMMAND ${PAGE_NODE} ${GRAMZEL_WEB_DIR}/Precompress.mjs ${GRAMZEL_PAGE_DIR}
    COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${CMAKE_SOURCE_DIR}/web/sw.js -DLOADER=${GRAMZEL_PAGE_DIR}/gramzel.js
            -DOUT=${GRAMZEL_PAGE_DIR}/sw.js -DINDEX_TEMPLATE=${CMAKE_SOURCE_DIR}/web/index.html
            -DINDEX_OUT=${GRAMZEL_PAGE_DIR}/index.html -P ${GRAMZEL_WEB_DIR}/StampServiceWorker.cmake
    COMMAND ${PAGE_NODE} ${GRAMZEL_WEB_DIR}/Precompress.mjs ${GRAMZEL_PAGE_DIR} index.html sw.js
    DEPENDS gramzel-page gramzel-cutout gramzel-web-files ${PACKAGES} ${PAGE_FILES} ${GRAMZEL_WEB_DIR}/StampServiceWorker.cmake
            ${GRAMZEL_WEB_DIR}/Precompress.mjs
    COMMENT "Stamping and compressing the page" VERBATIM)
  add_custom_target(gramzel-page-stamp ALL DEPENDS ${GRAMZEL_PAGE_DIR}/sw.js ${GRAMZEL_PAGE_DIR}/index.html)

  # The page's own files: the HTML, the manifest, the service worker and the icons.
  list(FILTER PAGE_FILES EXCLUDE REGEX ".*/(sw\\.js|index\\.html)$")
  add_custom_target(gramzel-web-files ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${GRAMZEL_PAGE_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PAGE_FILES} ${GRAMZEL_PAGE_DIR}/
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${GRAMZEL_ASSET_DIR}/../page-icons/icon-192.png
            ${GRAMZEL_ASSET_DIR}/../page-icons/icon-512.png ${GRAMZEL_PAGE_DIR}/
    DEPENDS ${PAGE_FILES})
  add_dependencies(gramzel-page gramzel-web-files)
endfunction()
