# Passes when every "Crop " line in the log LOG is the line TEXT, and there are COUNT of them:
#   cmake -DLOG=FILE -DTEXT=LINE -DCOUNT=N -P crop-lines.cmake
file(STRINGS ${LOG} crops REGEX "] Crop |[0-9] Crop ")
list(LENGTH crops total)
set(same 0)
foreach(line ${crops})
  string(FIND "${line}" "${TEXT}" at)
  if(at GREATER -1)
    math(EXPR same "${same} + 1")
  endif()
endforeach()
if(NOT total EQUAL COUNT OR NOT same EQUAL COUNT)
  message(FATAL_ERROR "want ${COUNT} crops, all \"${TEXT}\"; the log has ${total}:\n${crops}")
endif()
