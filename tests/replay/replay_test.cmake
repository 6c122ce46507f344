# Records a bot-played level and plays it back: cmake -DSIM=... -DWORK=... -DCASE=... -P this.
#   CASE=same MODE=M   every hash of the replay is the recording's
#   CASE=departs       one key press added to the file: the replay stops at that frame, naming the object
#   CASE=refused       another version's or another platform's file, a cut-short one and a damaged line are
#                      refused, with the offset
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(sim)
  cmake_parse_arguments(S "" "OUT;ERR;CODE" "ARGS" ${ARGN})
  execute_process(COMMAND ${SIM} ${S_ARGS} WORKING_DIRECTORY ${WORK} OUTPUT_VARIABLE out ERROR_VARIABLE err
                  RESULT_VARIABLE code)
  set(${S_OUT} "${out}" PARENT_SCOPE)
  set(${S_ERR} "${err}" PARENT_SCOPE)
  set(${S_CODE} "${code}" PARENT_SCOPE)
endfunction()

function(expect_failure file code pattern)
  sim(ARGS --replay ${file} OUT out ERR err CODE rc)
  if(NOT rc EQUAL code OR NOT err MATCHES "${pattern}")
    message(FATAL_ERROR "${file}: exit ${rc} (wanted ${code}), expected '${pattern}' in:\n${err}")
  endif()
endfunction()

function(hashes text var)
  string(REGEX MATCHALL "hash [0-9]+ [0-9a-f]+" found "${text}")
  set(${var} "${found}" PARENT_SCOPE)
endfunction()

set(store)
if(MODE EQUAL 2)
  sim(ARGS --store z.store ${SOURCE}/unlock_zombies.scn OUT out ERR err CODE rc)
  set(store --store z.store)
endif()

if(CASE STREQUAL "same")
  sim(ARGS --autoplay --mode ${MODE} --levels 1 --quiet --seed 3 ${store} --record run.rec --hash-every 30
      OUT recorded ERR err CODE rc)
  if(NOT rc EQUAL 0 OR NOT recorded MATCHES "won 1")
    message(FATAL_ERROR "the bot did not win the level it recorded (exit ${rc}):\n${recorded}${err}")
  endif()
  sim(ARGS --replay run.rec --hash-every 30 OUT replayed ERR err CODE rc)
  hashes("${recorded}" want)
  hashes("${replayed}" have)
  if(NOT rc EQUAL 0 OR NOT replayed MATCHES "replay: [0-9]+ frames as recorded" OR NOT have STREQUAL want OR
     want STREQUAL "")
    message(FATAL_ERROR "the replay is not the recording (exit ${rc}):\n${err}\nrecorded ${want}\nreplayed ${have}")
  endif()
elseif(CASE STREQUAL "departs")
  sim(ARGS --autoplay --mode 1 --levels 1 --quiet --seed 3 --record run.rec --hash-every 1 OUT out ERR err CODE rc)
  # Escape pressed in frame 900 and let go in 901: the level pauses in the replay only.
  file(READ ${WORK}/run.rec text)
  string(REPLACE "\nh 900 " "\ni 900 k27=3\nh 900 " edited "${text}")
  string(REPLACE "\nh 901 " "\ni 901 k27=0\nh 901 " edited "${edited}")
  file(WRITE ${WORK}/edited.rec "${edited}")
  expect_failure(edited.rec 3 "departed from the recording at frame 900: 'ShootingLevels:PauseMenu' differs in active")
elseif(CASE STREQUAL "refused")
  sim(ARGS --frames 120 --quiet --record run.rec --hash-every 60 OUT out ERR err CODE rc)
  file(READ ${WORK}/run.rec text)
  string(REGEX REPLACE "\nversion [^\n]*" "\nversion 0.0.1" other "${text}")
  file(WRITE ${WORK}/other.rec "${other}")
  expect_failure(other.rec 2 "recorded by version 0\\.0\\.1, this is .*not replayed")
  # The web build rounds sin and cos its own way: its recordings are not replayed natively.
  string(REGEX REPLACE "\nplatform [^\n]*" "\nplatform wasm32-emscripten" web "${text}")
  file(WRITE ${WORK}/web.rec "${web}")
  expect_failure(web.rec 2 "recorded by a wasm32-emscripten build, this is .*the web build's runner replays it")
  string(LENGTH "${text}" length)
  math(EXPR cut "${length} - 5")
  string(SUBSTRING "${text}" 0 ${cut} short)
  file(WRITE ${WORK}/short.rec "${short}")
  expect_failure(short.rec 2 "short.rec: at byte [0-9]+: the recording is cut short at byte ${cut}")
  string(FIND "${text}" "\nh 60 " at)
  math(EXPR at "${at} + 1")
  string(REPLACE "\nh 60 " "\ni 5 q7\nh 60 " damaged "${text}")
  file(WRITE ${WORK}/damaged.rec "${damaged}")
  expect_failure(damaged.rec 2 "damaged.rec: at byte ${at}: a bad input 'q7'")
else()
  message(FATAL_ERROR "no case ${CASE}")
endif()
