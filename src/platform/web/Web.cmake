# The web build (emcc): the same sources with the browser's services, as two programs:
#   gramzel        for node, on the machine's own files (-sNODERAWFS): the road scripts run on it
#   gramzel-page   the page's program in page/, with scenes and assets packed beside it
# Exceptions are caught (scene files report faults through them); SSE2 becomes wasm SIMD.
add_compile_options(-fexceptions -msimd128 -msse2
  "SHELL:-include ${CMAKE_SOURCE_DIR}/src/platform/web/LibcxxCompat.h")
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=128MB -sTOTAL_STACK=4MB)

set(GRAMZEL_WEB_DIR ${CMAKE_SOURCE_DIR}/src/platform/web)
set(GRAMZEL_PAGE_DIR ${CMAKE_BINARY_DIR}/page)

function(gramzel_web_targets)
  # Static libraries bring their own dependencies along by hand: HEIF's decoder.
  pkg_check_modules(DE265 REQUIRED IMPORTED_TARGET libde265)
  target_link_libraries(gramzel_platform PRIVATE PkgConfig::DE265)
  target_link_options(gramzel PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sEXIT_RUNTIME=1)

  add_executable(gramzel-page ${CMAKE_SOURCE_DIR}/src/app/main.cpp)
  target_link_libraries(gramzel-page PRIVATE gramzel_app)
  set_target_properties(gramzel-page PROPERTIES OUTPUT_NAME gramzel RUNTIME_OUTPUT_DIRECTORY ${GRAMZEL_PAGE_DIR})
  # The program's files keep their build paths inside the page, so the compiled-in scene and asset
  # folders hold there as they do on the machine.
  target_link_options(gramzel-page PRIVATE
    -sENVIRONMENT=web -sEXIT_RUNTIME=0 -sMODULARIZE=0 -lidbfs.js
    -sEXPORTED_RUNTIME_METHODS=[FS,IDBFS,callMain,addRunDependency,removeRunDependency]
    -sEXPORTED_FUNCTIONS=[_main,_malloc,_free]
    "--pre-js=${GRAMZEL_WEB_DIR}/page.pre.js"
    "--preload-file=${CMAKE_SOURCE_DIR}/scenes@${CMAKE_SOURCE_DIR}/scenes"
    "--preload-file=${GRAMZEL_ASSET_DIR}@${GRAMZEL_ASSET_DIR}"
    "--exclude-file=*.txt.d")
  set_property(TARGET gramzel-page APPEND PROPERTY LINK_DEPENDS ${GRAMZEL_WEB_DIR}/page.pre.js)

  # The page's own files: the HTML, the manifest, the service worker and the icons.
  file(GLOB PAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*)
  add_custom_target(gramzel-web-files ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${GRAMZEL_PAGE_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${PAGE_FILES} ${GRAMZEL_PAGE_DIR}/
    COMMAND ${CMAKE_COMMAND} -E copy ${GRAMZEL_ASSET_DIR}/../page-icons/icon-192.png
            ${GRAMZEL_ASSET_DIR}/../page-icons/icon-512.png ${GRAMZEL_PAGE_DIR}/
    DEPENDS ${PAGE_FILES})
  add_dependencies(gramzel-page gramzel-web-files)
endfunction()
