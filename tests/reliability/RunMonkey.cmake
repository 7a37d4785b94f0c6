# Runs the monkey or the kill loop of the real runner on a fresh folder:
#   cmake -DEXE=... -DWORK=... -DMODE=monkey|replay|reach|kill-loop -DSEED=... -DCOUNT=... -P RunMonkey.cmake
# COUNT is the monkey's steps or the loop's kills; "replay" plays the same seed twice and wants the same
# steps; "reach" wants the summary to count battles, mystery portals and mini-games. Fails unless the runner
# exits with 0. The frame limit here is 24 ms of the frame thread's CPU (16 ms for ./dev monkey --release):
# CTest shares the machine.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(run_once name)
  if(MODE STREQUAL "kill-loop")
    set(args --profile "${WORK}/${name}/profile" --kill-loop "${COUNT}")
  else()
    set(args --profile "${WORK}/${name}/profile" --monkey "${COUNT}" --monkey-script "${WORK}/${name}.script")
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env EF_MONKEY_FRAME_LIMIT_MS=24 "${EXE}" --headless --quiet --seed "${SEED}" --time 1767225600 ${args}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  if(NOT status EQUAL 0 AND err MATCHES "a frame took [0-9.]+ ms of CPU")
    # The same seed plays the same frames: a frame over the limit again is the game's; once, a machine
    # too busy for the measure (its CPU time grows with the load on the caches).
    message("${MODE} seed ${SEED}: ${CMAKE_MATCH_0}; played again to tell the game from the machine")
    file(REMOVE_RECURSE "${WORK}/${name}")
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env EF_MONKEY_FRAME_LIMIT_MS=24 "${EXE}" --headless --quiet --seed "${SEED}" --time 1767225600 ${args}
      RESULT_VARIABLE status
      OUTPUT_VARIABLE out
      ERROR_VARIABLE err)
  endif()
  message("${out}")
  set(summary "${out}" PARENT_SCOPE)
  if(NOT status EQUAL 0)
    # The frame and memory checks hold only in the Release build: its replay names it.
    set(tool monkey)
    if(MODE STREQUAL "kill-loop")
      set(tool killloop)
    endif()
    set(build "")
    if(RELEASE)
      set(build "--release ")
    endif()
    message(FATAL_ERROR "${MODE} seed ${SEED} failed (exit ${status}); replay: ./dev ${tool} ${build}${SEED} ${COUNT}\n${err}")
  endif()
endfunction()

run_once(first)
if(MODE STREQUAL "reach")
  # Every seed gets into battles, to the mystery portal and into a mini-game.
  foreach(what "battles" "mystery portals")
    if(NOT summary MATCHES "([0-9]+) ${what}" OR CMAKE_MATCH_1 EQUAL 0)
      message(FATAL_ERROR "seed ${SEED}: no ${what} in ${COUNT} steps")
    endif()
  endforeach()
  if(NOT summary MATCHES "([0-9]+) kick and ([0-9]+) jump games")
    message(FATAL_ERROR "seed ${SEED}: the summary counts no mini-games")
  endif()
  math(EXPR games "${CMAKE_MATCH_1} + ${CMAKE_MATCH_2}")
  if(games EQUAL 0)
    message(FATAL_ERROR "seed ${SEED}: no mini-game in ${COUNT} steps")
  endif()
endif()
if(MODE STREQUAL "replay")
  run_once(second)
  file(READ "${WORK}/first.script" a)
  file(READ "${WORK}/second.script" b)
  if(NOT a STREQUAL b)
    message(FATAL_ERROR "seed ${SEED} played two different runs: ${WORK}/first.script, ${WORK}/second.script")
  endif()
endif()
