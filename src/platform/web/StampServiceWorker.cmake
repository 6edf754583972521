# Writes the page's service worker with the build's id, taken from the program's loader (which
# carries the package's id) and its wasm, so it changes whenever anything the page loads does.
#   cmake -DTEMPLATE=web/sw.js -DLOADER=page/gramzel.js -DOUT=page/sw.js -P StampServiceWorker.cmake
file(MD5 ${LOADER} id)
string(REGEX REPLACE "\\.js$" ".wasm" wasm ${LOADER})
file(MD5 ${wasm} wasm_id)
string(SUBSTRING "${id}${wasm_id}" 0 16 GRAMZEL_BUILD_ID)
configure_file(${TEMPLATE} ${OUT} @ONLY)
