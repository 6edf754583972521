# Writes the page's service worker with the build's id, taken from the program's loader (which
# carries the package's id) and its wasm, so it changes whenever anything the page loads does.
# With INDEX_TEMPLATE it also writes INDEX_OUT, the page, with the sizes of the wasm and the package
# (and of their brotli copies, when the page's files have been compressed already).
#   cmake -DTEMPLATE=web/sw.js -DLOADER=page/gramzel.js -DOUT=page/sw.js
#         [-DINDEX_TEMPLATE=web/index.html -DINDEX_OUT=page/index.html] -P StampServiceWorker.cmake
file(MD5 ${LOADER} id)
string(REGEX REPLACE "\\.js$" ".wasm" wasm ${LOADER})
file(MD5 ${wasm} wasm_id)
set(packages_id "")
foreach(part menu later fonts)
  string(REGEX REPLACE "\\.js$" "-${part}.js" package ${LOADER})
  if(EXISTS ${package})
    file(MD5 ${package} package_id)
    string(APPEND packages_id ${package_id})
  endif()
endforeach()
string(REGEX REPLACE "\\.js$" "-cutout.wasm" cutout ${LOADER})
set(cutout_id "")
if(EXISTS ${cutout})
  file(MD5 ${cutout} cutout_id)
endif()
string(MD5 GRAMZEL_BUILD_ID "${id}${wasm_id}${packages_id}${cutout_id}")
string(SUBSTRING "${GRAMZEL_BUILD_ID}" 0 16 GRAMZEL_BUILD_ID)
configure_file(${TEMPLATE} ${OUT} @ONLY)

# The page's loading bar counts the bytes of the wasm and the package against their sizes, which
# the page cannot learn from a compressed answer.
if(INDEX_TEMPLATE)
  string(REGEX REPLACE "\\.js$" ".data" data ${LOADER})
  file(SIZE ${wasm} GRAMZEL_WASM_BYTES)
  file(SIZE ${data} GRAMZEL_DATA_BYTES)
  # And what is likely sent of each (the brotli copy beside it, if there is one), so that the bar
  # moves with the time each takes.
  foreach(what WASM DATA)
    string(TOLOWER ${what} lower)
    set(GRAMZEL_${what}_SENT ${GRAMZEL_${what}_BYTES})
    if(EXISTS ${${lower}}.br)
      file(SIZE ${${lower}}.br GRAMZEL_${what}_SENT)
    endif()
  endforeach()
  configure_file(${INDEX_TEMPLATE} ${INDEX_OUT} @ONLY)
endif()
