# SPDX-License-Identifier: MIT
# Makes the metainfo's screenshot: runs the game headless with the screenshot
# key script and enlarges its snapshot to the display's 4:3 shape.
# cmake -DGAME=... -DENLARGE=... -DKEYS=... -DWORK=... -DOUTPUT=... -P screenshot.cmake
# The script ends the run by running out of keys, so the game saves no
# score file; what counts is the snapshot, not the exit code.
file(REMOVE_RECURSE ${WORK})
get_filename_component(folder ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${WORK} ${folder})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env PCHOST_VIDEO=headless PCHOST_CLOCK=09:00:00.00
    PCHOST_KEYS=${KEYS} PCHOST_SNAPSHOT=${WORK}/snap- ${GAME}
  WORKING_DIRECTORY ${WORK}
  OUTPUT_QUIET
  ERROR_VARIABLE errors
  TIMEOUT 60)
if(NOT EXISTS ${WORK}/snap-game.png)
  message(FATAL_ERROR "the game wrote no snapshot \"game\": ${errors}")
endif()
execute_process(COMMAND ${ENLARGE} ${WORK}/snap-game.png 5 6 ${OUTPUT} COMMAND_ERROR_IS_FATAL ANY)
