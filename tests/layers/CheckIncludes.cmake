# Fails when a source includes a header by a relative path ("../view/ViewHost.h", "./x.h"): a layer must
# name another layer's header through that layer's include folder, so that the build can refuse an
# include that reaches upward.
file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/src/*.h ${ROOT}/src/*.cpp ${ROOT}/tests/*.h ${ROOT}/tests/*.cpp
     ${ROOT}/bench/*.h ${ROOT}/bench/*.cpp ${ROOT}/fuzz/*.cpp ${ROOT}/python/*.cpp)
set(found "")
foreach(source IN LISTS sources)
  file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](\\.\\.?/|[^\">]*/\\.\\.?/)")
  foreach(line IN LISTS lines)
    string(APPEND found "  ${source}: ${line}\n")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "relative includes pass around the layers' include folders:\n${found}")
endif()
