# Runs the monkey or the kill loop of the real runner on a fresh folder:
#   cmake -DEXE=... -DWORK=... -DMODE=monkey|replay|kill-loop -DSEED=... -DCOUNT=... -P RunMonkey.cmake
# COUNT is the monkey's steps or the loop's kills; "replay" plays the same seed twice and wants the same
# steps. Fails unless the runner exits with 0.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(run_once name)
  if(MODE STREQUAL "kill-loop")
    set(args --profile "${WORK}/${name}/profile" --kill-loop "${COUNT}")
  else()
    set(args --profile "${WORK}/${name}/profile" --monkey "${COUNT}" --monkey-script "${WORK}/${name}.script")
  endif()
  execute_process(
    COMMAND "${EXE}" --headless --quiet --seed "${SEED}" --time 1767225600 ${args}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  message("${out}")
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
if(MODE STREQUAL "replay")
  run_once(second)
  file(READ "${WORK}/first.script" a)
  file(READ "${WORK}/second.script" b)
  if(NOT a STREQUAL b)
    message(FATAL_ERROR "seed ${SEED} played two different runs: ${WORK}/first.script, ${WORK}/second.script")
  endif()
endif()
