# Fails when a library source includes a header by a path ("../admin/x.h",
# "editor/y.h"): such an include would step around the include rules that
# the targets' include directories enforce. Run with -DROOT=<mirelnetlib>.
file(GLOB_RECURSE files ${ROOT}/src/*.h ${ROOT}/src/*.cpp)
set(found "")
foreach(f IN LISTS files)
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*[/\\\\][^\"]*\"")
  foreach(line IN LISTS lines)
    list(APPEND found "${f}: ${line}")
  endforeach()
endforeach()
if(found)
  string(REPLACE ";" "\n" found "${found}")
  message(FATAL_ERROR "includes by path:\n${found}")
endif()
