# Puts the texts of the Windows zip into STAGE (cmake -P, from windows-zip.cmake).
# The game's texts go as they are: the door reads them in text mode either
# way. The licence, WINDOWS.txt and the manual pages (rendered by MANDOC as
# plain text, without the overstrikes of bold, through COL) get CR LF, as Notepad wants.
file(COPY ${SOURCE}/data/ DESTINATION ${STAGE}/data)

function(writedos path text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${path} "${text}")
endfunction()

file(READ ${SOURCE}/LICENSE licence)
writedos(${STAGE}/LICENSE.txt "${licence}")
file(READ ${SOURCE}/cmake/WINDOWS.txt windows)
writedos(${STAGE}/WINDOWS.txt "${windows}")

# grimstay-setup, a Linux script, stays out.
set(pages ${SOURCE}/man/grimstay.6 ${SOURCE}/man/initgs.6 ${SOURCE}/man/gsadmin.8)
foreach(page ${pages})
  get_filename_component(name ${page} NAME)
  # col -b takes out the overstrikes with which mandoc draws bold.
  execute_process(COMMAND ${MANDOC} -T ascii -O width=78 ${page} COMMAND ${COL} -b
                  OUTPUT_VARIABLE text RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "mandoc could not render ${page}")
  endif()
  writedos(${STAGE}/man/${name}.txt "${text}")
endforeach()
