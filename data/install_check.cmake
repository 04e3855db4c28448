# Installs the build (BUILD) under a fresh prefix (PREFIX) and fails unless the program, its
# launcher entry and its icons (the PNG images of SIZES and the SVG) are where the desktop looks.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
set(expected bin/brindlecastward share/applications/com.quemarl.ordelin.desktop
             share/icons/hicolor/scalable/apps/com.quemarl.ordelin.svg)
foreach(size IN LISTS SIZES)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/com.quemarl.ordelin.png)
endforeach()
foreach(path IN LISTS expected)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
