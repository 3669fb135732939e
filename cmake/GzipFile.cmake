# cmake -DGZIP=gzip -DINPUT=file -DOUTPUT=file.gz -P GzipFile.cmake
# Compresses INPUT into OUTPUT without a shell: no name, no time stamp, so
# the same page gives the same bytes in every build.
execute_process(COMMAND "${GZIP}" -9 -n -c "${INPUT}"
  OUTPUT_FILE "${OUTPUT}.part"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE "${OUTPUT}.part")
  message(FATAL_ERROR "gzip failed on ${INPUT}: ${result}")
endif()
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
