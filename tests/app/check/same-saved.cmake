# Passes when the gallery folders A and B each hold one saved picture and the two files are equal
# (with -DDIFFER=1: when they differ, so that a comparison cannot pass for want of a change):
#   cmake -DA=DIR -DB=DIR [-DDIFFER=1] -P same-saved.cmake
file(GLOB a_files ${A}/Gramzel/*.png)
file(GLOB b_files ${B}/Gramzel/*.png)
list(LENGTH a_files a_count)
list(LENGTH b_files b_count)
if(NOT a_count EQUAL 1 OR NOT b_count EQUAL 1)
  message(FATAL_ERROR "want one saved picture in each of ${A} and ${B}, found ${a_count} and ${b_count}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${a_files} ${b_files} RESULT_VARIABLE differ)
if(DIFFER AND NOT differ)
  message(FATAL_ERROR "${a_files} and ${b_files} are the same")
elseif(NOT DIFFER AND differ)
  message(FATAL_ERROR "${a_files} and ${b_files} differ")
endif()
