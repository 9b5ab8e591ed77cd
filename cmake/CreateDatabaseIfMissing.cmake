# cmake -DDB=<file> -DTOOL=<revize-createdb> -P CreateDatabaseIfMissing.cmake
if(NOT EXISTS "${DB}")
  execute_process(COMMAND "${TOOL}" "${DB}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "creating ${DB} failed")
  endif()
endif()
