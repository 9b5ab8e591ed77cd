# cmake -DLIBRARY=<name> -DFILES=<file;...> -DSTAMP=<file> -P NoWindowIncludes.cmake
# Fails when one of the files includes a header of a module of windows (QtGui, QtWidgets,
# QtPrintSupport): the Qt include root is on every library's include path, so such an include
# would compile in a library that must have no windows. Touches STAMP when none does.
set(refused "")
foreach(file IN LISTS FILES)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](QtGui|QtWidgets|QtPrintSupport|QtOpenGL)/")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    list(APPEND refused "${file}: ${line}")
  endforeach()
endforeach()
if(refused)
  list(JOIN refused "\n  " listed)
  message(FATAL_ERROR "${LIBRARY} must include no header of a window module:\n  ${listed}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
