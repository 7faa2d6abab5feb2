# The kit stands alone: no file of kit/ includes a header of the tree outside
# kit/ (the platform, the stand-ins, the simulator, the library...). Run as
# cmake -DKIT=<the kit folder> -P CheckKitIncludes.cmake; fails naming each
# include that reaches outside.
if(NOT IS_DIRECTORY "${KIT}")
  message(FATAL_ERROR "no kit folder at '${KIT}'")
endif()
file(GLOB_RECURSE sources "${KIT}/*.h" "${KIT}/*.hpp" "${KIT}/*.c" "${KIT}/*.cpp" "${KIT}/*.inc")
set(outside "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    # Quoted includes are the tree's own: they must be kit/ ones. Angled
    # includes are the system's, unless they name a folder of the tree.
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]*)\"")
      set(included "${CMAKE_MATCH_1}")
      if(NOT included MATCHES "^kit/")
        list(APPEND outside "${source}: ${included}")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*<((port|platform|sim|lib|app|setup|daemon|codes|tests|resources)/[^>]*)>")
      list(APPEND outside "${source}: ${CMAKE_MATCH_1}")
    endif()
  endforeach()
endforeach()
list(LENGTH sources count)
if(outside)
  list(JOIN outside "\n  " text)
  message(FATAL_ERROR "kit/ includes files outside kit/:\n  ${text}")
endif()
message(STATUS "${count} files of kit/ include only kit/ and the system")
