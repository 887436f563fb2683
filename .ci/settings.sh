# CI's build settings (.ci/run), shared with scripts/ci-time.sh, which times CI's stages.
export CMAKE_ARGS="${CMAKE_ARGS:-} -DSUITE_BENCH_FLAGS=-O0;-g0"
export FUZZ_CMAKE_ARGS="${FUZZ_CMAKE_ARGS:-} -DSUITE_FUZZ_OPTIMIZE=-O0"
