# Copies the asset folder FROM to TO for the page's package, each distinct file once: a file whose
# bytes an earlier one already has is left out and named in LINKS ("link target" per line, as they
# sit in the page), where the page makes it a symbolic link before the program starts.
# With LATER set, only the files whose path matches FIRST_FILES (a regular expression) go to TO, the
# ones the start screen shows; those matching NEXT_FILES go to NEXT (the main menu's, fetched as soon
# as the start screen is up), those matching ONUSE_FILES to ONUSE (fetched when first needed) and the
# rest to LATER, which the page fetches after the main menu's. Files matching OMIT_FILES, which the
# page never shows, are left out.
# The first visit downloads all of it, so the pictures are made small, each in the smallest form the
# app reads where it keeps its look:
#   WEBP (the page's WebP packer): files matching LOSSY_FILES (photos) become high-quality lossy WebP
#        first; after quantising, any other picture becomes lossless WebP where that is smaller. A
#        picture so changed keeps its name as a link to its .webp file.
#   PNGQUANT: the larger pictures are quantised to a palette where that keeps their look (quality 70
#        at least) and makes them smaller; the rest stay as they are.
#   FONT_PYTHON (a python with fontTools): the interface fonts matching SUBSET_FILES keep only what
#        the interface writes in its languages (Latin with its Central and Western European letters,
#        punctuation, arrows and common signs), hinting kept; text item fonts, which show what people
#        type, stay whole even where they are the same file.
#   cmake -DFROM=... -DTO=... -DMOUNT=... -DLINKS=... [-DLATER=... -DFIRST_FILES=...
#         -DNEXT=... -DNEXT_FILES=... -DONUSE=... -DONUSE_FILES=... -DOMIT_FILES=...] [-DWEBP=...
#         -DLOSSY_FILES=...] [-DPNGQUANT=...] [-DFONT_PYTHON=... -DSUBSET_FILES=...] -P StageAssets.cmake
file(REMOVE_RECURSE ${TO})
file(MAKE_DIRECTORY ${TO})
set(dirs ${TO})
foreach(dir ${NEXT} ${ONUSE} ${LATER})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  list(APPEND dirs ${dir})
endforeach()
file(GLOB_RECURSE files RELATIVE ${FROM} ${FROM}/*)
list(SORT files)
set(links "")
set(subset "")
set(lossy "")
foreach(rel ${files})
  if(rel MATCHES "^\\.manifest/" OR (OMIT_FILES AND rel MATCHES "${OMIT_FILES}"))
    continue()
  endif()
  file(SHA256 ${FROM}/${rel} hash)
  if(DEFINED seen_${hash})
    string(APPEND links "${MOUNT}/${rel} ${MOUNT}/${seen_${hash}}\n")
    continue()
  endif()
  get_filename_component(dir ${rel} DIRECTORY)
  set(into ${TO})
  if(NEXT AND NOT rel MATCHES "${FIRST_FILES}" AND rel MATCHES "${NEXT_FILES}")
    set(into ${NEXT})
  elseif(ONUSE AND NOT rel MATCHES "${FIRST_FILES}" AND rel MATCHES "${ONUSE_FILES}")
    set(into ${ONUSE})
  elseif(LATER AND NOT rel MATCHES "${FIRST_FILES}")
    set(into ${LATER})
  endif()
  if(FONT_PYTHON AND into STREQUAL TO AND rel MATCHES "${SUBSET_FILES}")
    # Cut down, so another name for the same bytes gets a whole copy of its own.
    list(APPEND subset ${rel})
  else()
    set(seen_${hash} ${rel})
  endif()
  if(WEBP AND rel MATCHES "${LOSSY_FILES}" AND rel MATCHES "\\.png$")
    list(APPEND lossy ${into}/${rel})
  endif()
  file(COPY ${FROM}/${rel} DESTINATION ${into}/${dir})
endforeach()

# Runs the WebP packer on FILES (full paths) with ARGS; each file it replaced gets its link.
function(pack_webp)
  cmake_parse_arguments(P "" "" "ARGS;FILES" ${ARGN})
  if(NOT P_FILES)
    return()
  endif()
  execute_process(COMMAND ${WEBP} ${P_ARGS} ${P_FILES} OUTPUT_VARIABLE done RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "the WebP packer failed on the page's pictures")
  endif()
  string(REGEX MATCHALL "[^\n]+" done "${done}")
  foreach(path ${done})
    foreach(dir ${dirs})
      if(path MATCHES "^${dir}/(.*)\\.png$")
        string(APPEND links "${MOUNT}/${CMAKE_MATCH_1}.png ${MOUNT}/${CMAKE_MATCH_1}.webp\n")
      endif()
    endforeach()
  endforeach()
  set(links "${links}" PARENT_SCOPE)
endfunction()

pack_webp(ARGS --lossy 85 FILES ${lossy})

if(PNGQUANT)
  # pngquant declines (and leaves the file) when the result would be larger or look worse; that is
  # not a failure here.
  foreach(dir ${dirs})
    execute_process(COMMAND sh -c "find . -name '*.png' -size +8k -print0 | xargs -0 -r -P 8 -n 8 '${PNGQUANT}' --force --skip-if-larger --strip --quality 70-95 --speed 3 --ext .png"
      WORKING_DIRECTORY ${dir} RESULT_VARIABLE quantised)
  endforeach()
endif()

if(WEBP)
  foreach(dir ${dirs})
    file(GLOB_RECURSE pngs ${dir}/*.png)
    pack_webp(FILES ${pngs})
  endforeach()
endif()

foreach(rel ${subset})
  execute_process(COMMAND ${FONT_PYTHON} -m fontTools.subset ${TO}/${rel} --output-file=${TO}/${rel}.part
      "--unicodes=U+0020-007E,U+00A0-017F,U+2000-206F,U+20A0-20CF,U+2100-215F,U+2190-21FF,U+2212,U+25A0-25FF,U+FFFD"
      "--layout-features=*" --notdef-outline --name-IDs=* --name-languages=*
    RESULT_VARIABLE failed ERROR_QUIET)
  if(failed)
    message(FATAL_ERROR "cannot cut down the font ${rel}")
  endif()
  file(RENAME ${TO}/${rel}.part ${TO}/${rel})
endforeach()
file(WRITE ${LINKS} "${links}")
