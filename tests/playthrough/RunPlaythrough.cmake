# Plays one level table through with the autoplayer, in a data folder of its
# own so that no stored progress carries over from an earlier run.
#   cmake -DGAME=<fartgame> -DTABLE=<name> -DDATA=<folder> -P RunPlaythrough.cmake
file(REMOVE_RECURSE "${DATA}")
file(MAKE_DIRECTORY "${DATA}")
execute_process(
  COMMAND "${GAME}" --headless --audio none --playthrough --level-table "${TABLE}" --data-dir "${DATA}"
          --log-level error --report "${DATA}/report.json"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the autoplayer did not clear every level of LevelTables/${TABLE} (exit ${result}); "
                      "see ${DATA}/report.json and ${DATA}/fartgame.log")
endif()
