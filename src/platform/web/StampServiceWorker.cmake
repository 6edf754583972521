# Writes the page's service worker with the build's id, taken from the program's loader (which
# carries the package's id) and its wasm, so it changes whenever anything the page loads does.
# With INDEX_TEMPLATE it also writes INDEX_OUT, the page, with the sizes of the wasm and the package.
#   cmake -DTEMPLATE=web/sw.js -DLOADER=page/gramzel.js -DOUT=page/sw.js
#         [-DINDEX_TEMPLATE=web/index.html -DINDEX_OUT=page/index.html] -P StampServiceWorker.cmake
file(MD5 ${LOADER} id)
string(REGEX REPLACE "\\.js$" ".wasm" wasm ${LOADER})
file(MD5 ${wasm} wasm_id)
string(REGEX REPLACE "\\.js$" "-later.js" later ${LOADER})
set(later_id "")
if(EXISTS ${later})
  file(MD5 ${later} later_id)
endif()
string(REGEX REPLACE "\\.js$" "-cutout.wasm" cutout ${LOADER})
set(cutout_id "")
if(EXISTS ${cutout})
  file(MD5 ${cutout} cutout_id)
endif()
string(MD5 GRAMZEL_BUILD_ID "${id}${wasm_id}${later_id}${cutout_id}")
string(SUBSTRING "${GRAMZEL_BUILD_ID}" 0 16 GRAMZEL_BUILD_ID)
configure_file(${TEMPLATE} ${OUT} @ONLY)

# The page's loading bar counts the bytes of the wasm and the package against their sizes, which
# the page cannot learn from a compressed answer.
if(INDEX_TEMPLATE)
  string(REGEX REPLACE "\\.js$" ".data" data ${LOADER})
  file(SIZE ${wasm} GRAMZEL_WASM_BYTES)
  file(SIZE ${data} GRAMZEL_DATA_BYTES)
  configure_file(${INDEX_TEMPLATE} ${INDEX_OUT} @ONLY)
endif()
