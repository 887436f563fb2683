# CI's build settings (.ci/run), shared with scripts/ci-time.sh, which times CI's stages.
# The main build (the one CTest runs) compiles C and C++ at -O1 in place of RelWithDebInfo's -O2:
# a library unit compiles in about a quarter less time, and the tests check the same behaviour.
# It keeps the build type's line-table debug information (-g1) and NDEBUG, and changes nothing
# for the README's own commands (scripts/run-editor.sh and the other run scripts,
# scripts/test.sh by hand), which keep -O2. The benchmarks are compiled without optimisation or
# debug information: CI only keeps them building.
export CMAKE_ARGS="${CMAKE_ARGS:-} -DSUITE_OPTIMIZE=-O1 -DSUITE_BENCH_FLAGS=-O0;-g0"
# The fuzz build's units share precompiled headers: with clang they compile in about a fifth
# less time (measured on library and fuzz target units), where GCC's optimised units of the
# main build gain nothing from them. Only the fuzz targets' own files carry the coverage
# instrumentation (the seeds' replay needs none; a library unit compiles in about a fifth less).
export FUZZ_CMAKE_ARGS="${FUZZ_CMAKE_ARGS:-} -DSUITE_FUZZ_OPTIMIZE=-O0 -DSUITE_PCH=ON -DSUITE_FUZZ_COVERAGE=targets"
# Each fuzz target replays all its seeds, then fuzzes for this many seconds: the replay is
# CI's check; fuzzing at length is fuzz/run.sh's, outside CI.
export FUZZ_CI_SECONDS="${FUZZ_CI_SECONDS:-1}"
# The compiler cache takes each unit's dependencies from the compiler's own dependency file
# (depend mode) instead of running the preprocessor over it before compiling: on a miss that run
# cost about a fifth of a header check's compile time, a fiftieth of a large unity unit's, and
# half a second on each fuzz build unit that loads a precompiled header. Hits are found as before
# from the files a unit included; only a change that leaves the preprocessed text alike (a
# comment in a header) no longer hits.
export CCACHE_DEPEND=1
