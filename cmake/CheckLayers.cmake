# Fails the build when a file includes a layer above its own: the engine knows
# nothing of the kit, the kit nothing of the game, and each layer's tests see
# only their layer and the ones below it. Two libraries stay behind their own
# walls as well: SDL behind the engine's device code (everything else reads
# platform events), and the command-line parser in the apps' command line
# (layers declare their options as data). Run as: cmake -DSOURCE_DIR=... -P CheckLayers.cmake
set(allowed_engine "engine")
set(allowed_kit "engine|kit")
set(allowed_game "engine|kit|game")
set(violations "")
foreach(layer engine kit game)
  file(GLOB_RECURSE files "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp"
                          "${SOURCE_DIR}/tests/${layer}/*.h" "${SOURCE_DIR}/tests/${layer}/*.cpp")
  foreach(file ${files})
    file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
    file(STRINGS "${file}" walled REGEX "^[ \t]*#[ \t]*include[ \t]+<(SDL|CLI)")
    foreach(line ${walled})
      if(line MATCHES "<SDL" AND NOT shown MATCHES "^(tests/)?engine/(platform|render)/")
        string(APPEND violations "  ${shown}: ${line} (SDL outside the engine's device code)\n")
      elseif(line MATCHES "<CLI" AND NOT shown MATCHES "^game/app/")
        string(APPEND violations "  ${shown}: ${line} (the command-line parser outside the apps)\n")
      endif()
    endforeach()
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"(engine|kit|game|app)/")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([a-z]+)/.*" "\\1" target "${line}")
      if(NOT target MATCHES "^(${allowed_${layer}})$")
        string(APPEND violations "  ${shown}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(violations)
  message(FATAL_ERROR "Includes that reach a higher layer or past a library's wall:\n${violations}")
endif()
