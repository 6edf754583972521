# Copies the asset folder FROM to TO for the page's package, each distinct file once: a file whose
# bytes an earlier one already has is left out and named in LINKS ("copy original" per line, as
# they sit in the page), where the page makes it a symbolic link before the program starts.
#   cmake -DFROM=... -DTO=... -DMOUNT=... -DLINKS=... -P StageAssets.cmake
file(REMOVE_RECURSE ${TO})
file(MAKE_DIRECTORY ${TO})
file(GLOB_RECURSE files RELATIVE ${FROM} ${FROM}/*)
list(SORT files)
set(links "")
foreach(rel ${files})
  if(rel MATCHES "^\\.manifest/")
    continue()
  endif()
  file(SHA256 ${FROM}/${rel} hash)
  if(DEFINED seen_${hash})
    string(APPEND links "${MOUNT}/${rel} ${MOUNT}/${seen_${hash}}\n")
    continue()
  endif()
  set(seen_${hash} ${rel})
  get_filename_component(dir ${rel} DIRECTORY)
  file(COPY ${FROM}/${rel} DESTINATION ${TO}/${dir})
endforeach()
file(WRITE ${LINKS} "${links}")
