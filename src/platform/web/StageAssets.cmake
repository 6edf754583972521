# Copies the asset folder FROM to TO for the page's package, each distinct file once: a file whose
# bytes an earlier one already has is left out and named in LINKS ("copy original" per line, as
# they sit in the page), where the page makes it a symbolic link before the program starts.
# With PNGQUANT set, the larger pictures are then quantised to a palette where that keeps their look
# (quality 70 at least) and makes them smaller; the rest stay as they are. The first visit
# downloads these, so it is the page's size that this buys.
# With LATER set, the files whose path matches LATER_FILES (a regular expression) go to that folder
# instead: the page fetches them after the first screens are up.
#   cmake -DFROM=... -DTO=... -DMOUNT=... -DLINKS=... [-DPNGQUANT=...] [-DLATER=... -DLATER_FILES=...]
#         -P StageAssets.cmake
file(REMOVE_RECURSE ${TO})
file(MAKE_DIRECTORY ${TO})
if(LATER)
  file(REMOVE_RECURSE ${LATER})
  file(MAKE_DIRECTORY ${LATER})
endif()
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
  if(LATER AND rel MATCHES "${LATER_FILES}")
    file(COPY ${FROM}/${rel} DESTINATION ${LATER}/${dir})
  else()
    file(COPY ${FROM}/${rel} DESTINATION ${TO}/${dir})
  endif()
endforeach()
file(WRITE ${LINKS} "${links}")

if(PNGQUANT)
  # pngquant declines (and leaves the file) when the result would be larger or look worse; that is
  # not a failure here.
  foreach(dir ${TO} ${LATER})
    execute_process(COMMAND sh -c "find . -name '*.png' -size +8k -print0 | xargs -0 -r -P 8 -n 8 '${PNGQUANT}' --force --skip-if-larger --strip --quality 70-95 --speed 3 --ext .png"
      WORKING_DIRECTORY ${dir} RESULT_VARIABLE quantised)
  endforeach()
endif()
