# cmake -DSRC=<file> -DDST=<file> -P CopyIfMissing.cmake: a user's copy is never overwritten.
if(NOT EXISTS "${DST}")
  get_filename_component(dir "${DST}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  file(COPY_FILE "${SRC}" "${DST}")
endif()
