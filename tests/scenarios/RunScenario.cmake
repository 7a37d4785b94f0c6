# Runs one player scenario through the real runner on a fresh profile:
#   cmake -DEXE=... -DSCRIPT=... -DWORK=... -DSEED=... -DTIME=... -P RunScenario.cmake
# Fails when the runner exits with anything but 0 (a failed expect among them).
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/profile" "${WORK}/shots")
execute_process(
  COMMAND "${EXE}" --headless --quiet --profile "${WORK}/profile" --shots "${WORK}/shots"
          --seed "${SEED}" --time "${TIME}" --server "" --script "${SCRIPT}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "scenario ${SCRIPT} failed (exit ${status})\n${err}\n${out}")
endif()
