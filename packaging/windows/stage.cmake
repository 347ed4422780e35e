# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.20)
# Stages the Windows package in OUT and zips it as ZIP: the programs under
# their DOS names, stripped; the menu's batch file and the texts with CR LF
# line ends; the menu's pictures. Run by packaging/windows/CMakeLists.txt.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})

function(program from to)
  execute_process(COMMAND ${STRIP} -o ${OUT}/${to} ${from} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot strip ${from}")
  endif()
endfunction()
program(${BUILD}/vorblix.exe VORBLIX.EXE)
program(${BUILD}/kw.exe KW.EXE)
program(${BUILD}/kwpatch.exe KWPATCH.EXE)
foreach(number RANGE 1 8)
  program(${BUILD}/kw${number}.exe KW${number}.EXE)
endforeach()
foreach(picture IN LISTS PICTURES)
  string(TOUPPER ${picture} name)
  file(COPY_FILE ${BUILD}/${picture}.gif ${OUT}/${name}.GIF)
endforeach()

# A text with CR LF line ends, @VERSION@ filled in.
function(text from to)
  file(READ ${from} content)
  string(REPLACE "@VERSION@" "${VERSION}" content "${content}")
  string(REPLACE "\r\n" "\n" content "${content}")
  string(REPLACE "\n" "\r\n" content "${content}")
  file(WRITE ${OUT}/${to} "${content}")
endfunction()
set(HERE ${CMAKE_CURRENT_LIST_DIR})
text(${HERE}/MENU.BAT MENU.BAT)
text(${HERE}/README.TXT README.TXT)
text(${SOURCE}/share/KW.TXT KW.TXT)
text(${SOURCE}/LICENSE LICENSE.TXT)

# The zip holds the folder itself, so that it unzips into one folder.
get_filename_component(parent ${OUT} DIRECTORY)
get_filename_component(folder ${OUT} NAME)
file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip ${folder}
  WORKING_DIRECTORY ${parent} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot write ${ZIP}")
endif()
