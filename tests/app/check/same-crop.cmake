# Passes when the logs A and B hold the same "Crop " lines (times left out), and at least one:
#   cmake -DA=FILE -DB=FILE -P same-crop.cmake
foreach(which A B)
  file(STRINGS ${${which}} lines REGEX "[0-9] Crop ")
  set(${which}_crops "")
  foreach(line ${lines})
    string(REGEX REPLACE "^.* Crop " "Crop " line "${line}")
    list(APPEND ${which}_crops "${line}")
  endforeach()
endforeach()
if(NOT A_crops OR NOT "${A_crops}" STREQUAL "${B_crops}")
  message(FATAL_ERROR "different crops:\n${A}: ${A_crops}\n${B}: ${B_crops}")
endif()
