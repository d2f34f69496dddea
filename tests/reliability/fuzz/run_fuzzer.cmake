# Runs one fuzz target for SECONDS over a fresh work folder and the seeds of the repository.
# libFuzzer writes new inputs into the first corpus folder only, so the seeds stay as they
# are; a failing input is kept in WORK/artifacts and shown in the test's output.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/artifacts)
execute_process(COMMAND ${FUZZER} -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048
                        -max_len=4096 -print_final_stats=1 -dict=${DICTIONARY}
                        -artifact_prefix=${WORK}/artifacts/ ${WORK}/corpus ${SEEDS}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    file(GLOB artifacts ${WORK}/artifacts/*)
    message(FATAL_ERROR "${FUZZER} failed (${status}); the input that failed: ${artifacts}")
endif()
