# `make windows` (target windowszip): grimstay-VERSION-win64.zip in the build
# tree, for operators of Windows BBSes: the three programs, the five texts
# of a fresh game in data\, the licence, the manual pages as plain text in
# man\ and WINDOWS.txt, each text with DOS line ends.
find_program(GRIMSTAY_ZIP zip)
find_program(GRIMSTAY_MANDOC mandoc)
find_program(GRIMSTAY_COL col)
if(NOT GRIMSTAY_ZIP OR NOT GRIMSTAY_MANDOC OR NOT GRIMSTAY_COL OR NOT TARGET gsadmin)
  message(STATUS "zip, mandoc, col or gsadmin missing: the Windows zip (target windowszip) is left out")
  return()
endif()
set(zipname grimstay-${PROJECT_VERSION}-win64)
set(stage ${PROJECT_BINARY_DIR}/${zipname})
add_custom_target(windowszip
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage} ${PROJECT_BINARY_DIR}/${zipname}.zip
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/data ${stage}/man
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:grimstay> $<TARGET_FILE:initgs> $<TARGET_FILE:gsadmin> ${stage}
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DSTAGE=${stage} -DMANDOC=${GRIMSTAY_MANDOC} -DCOL=${GRIMSTAY_COL}
          -P ${PROJECT_SOURCE_DIR}/cmake/windows-texts.cmake
  COMMAND ${GRIMSTAY_ZIP} -q -r -X ${zipname}.zip ${zipname}
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  DEPENDS grimstay initgs gsadmin
  COMMENT "Packing ${zipname}.zip"
  VERBATIM)
