# Build helpers shared by every module of the suite.
#
#   suite_platform_module(<name> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
#       shared library platform_<name> (one copy of the platform's process-wide state),
#       public headers in <dir>/include
#   suite_component(<name> SOURCES ... [DEPS ...] [TEST_SOURCES ...] [TEST_DEPS ...])
#       component library lib<name>.so with its version block, registered into the
#       build tree's registry store after linking once the COM runtime exists; it exports only
#       what its sources mark (the server entry points, PLATFORM_COM_EXPORT)
#   suite_program(<name> SOURCES ... [DEPS ...])
#       a program with its version block
#   suite_test(<name> SOURCES ... [DEPS ...] [ENV ...])
#       a GoogleTest program registered with CTest
#   suite_test_shards(<name> <count>)
#       the test program runs as <count> CTest tests that may run at the same time, each on its
#       own share of the program's tests (GoogleTest's sharding): <name> runs the first share,
#       <name>-2 ... <name>-<count> the others
#   suite_bench(<name> SOURCES ... [DEPS ...] [MAIN <target>])
#       a Google Benchmark program with its version block; MAIN names a library whose main()
#       replaces Google Benchmark's own
#   suite_component_headers(<name> [DEPS ...])
#       <name>_headers (alias <name>::headers): the public interface declarations in
#       <dir>/include, for modules that use a component without linking it
#   suite_component_objects(<name> [MODEL] [HIDDEN] SOURCES ... [DEPS ...])
#       <name>_objects, the component's classes compiled once for its library, tests, benchmarks
#       and fuzz targets; with MODEL, <name>_model, a layer below them without COM objects or
#       drawing. Both see <dir>/include and <dir>/src. HIDDEN builds with hidden visibility
#       (a component library hides its objects at its link in any case).
#
# Libraries and tests made with these share precompiled headers (Pch.cmake).
#   suite_check_headers(<target> <include folder> [USES ...])
#       compiles each header under the folder on its own (twice over, for the include guard),
#       with the usage requirements of <target> and USES only; the helpers above check their
#       module's include/ folder
#   suite_unity_build(<target>... [BATCH <n>])
#       compiles the targets' sources in batches, each batch as one unit (opt-in per target)
#   suite_unity_library(<target>...)
#       the same for libraries, unless SUITE_UNITY_LIBRARIES is off
#   suite_add_subdirectories([FIRST <folder>...])
#       every sub-folder with a CMakeLists.txt, the FIRST ones in the order given

include("${CMAKE_CURRENT_LIST_DIR}/Pch.cmake")

option(SUITE_CHECK_HEADERS "Compile every public header on its own, without precompiled headers" ON)
set(SUITE_TEST_OPTIMIZE "-Og" CACHE STRING "Optimisation of the test programs' own sources (not Debug builds)")

set(SUITE_REGISTRY_DIR "${CMAKE_BINARY_DIR}/registry" CACHE INTERNAL "")
set(SUITE_MACHINE_REGISTRY "${SUITE_REGISTRY_DIR}/machine.db" CACHE INTERNAL "")
set(SUITE_TEST_DATA_DIR "${CMAKE_SOURCE_DIR}/data" CACHE INTERNAL "")

if(SUITE_BUILD_NUMBER STREQUAL "")
  execute_process(COMMAND git rev-list --count HEAD
                  WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
                  OUTPUT_VARIABLE _suite_count OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE _suite_git ERROR_QUIET)
  if(NOT _suite_git EQUAL 0 OR _suite_count STREQUAL "")
    set(_suite_count 0)
  endif()
  set(SUITE_BUILD_NUMBER_EFFECTIVE "${_suite_count}" CACHE INTERNAL "")
else()
  set(SUITE_BUILD_NUMBER_EFFECTIVE "${SUITE_BUILD_NUMBER}" CACHE INTERNAL "")
endif()

# Every library and program carries its own version block; the accessor has hidden
# visibility so that each module answers its own block, never another module's.
function(suite_version_block target module_name)
  set(SUITE_MODULE_NAME "${module_name}")
  set(SUITE_FILE_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.${SUITE_BUILD_NUMBER_EFFECTIVE}")
  set(SUITE_SPECIAL_BUILD "${SUITE_BUILD_NUMBER_EFFECTIVE}")
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_version_block.cpp")
  configure_file("${CMAKE_SOURCE_DIR}/cmake/version_block.cpp.in" "${out}" @ONLY)
  set_source_files_properties("${out}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_sources(${target} PRIVATE "${out}")
  target_link_libraries(${target} PRIVATE platform_version)
endfunction()

function(suite_platform_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(platform_${name} SHARED ${ARG_SOURCES})
  add_library(platform::${name} ALIAS platform_${name})
  target_include_directories(platform_${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/include")
  target_link_libraries(platform_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  set_target_properties(platform_${name} PROPERTIES OUTPUT_NAME "platform_${name}"
                        LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/lib")
  # Its calls to its own functions (and its tables' entries for them) bind at its link: nothing
  # replaces a platform function by defining one of the same name, and binding each of them by a
  # symbol look-up cost every start. Data keeps the usual binding (programs may copy it).
  target_link_options(platform_${name} PRIVATE "LINKER:-Bsymbolic-functions")
  _suite_qt_group(group platform ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
  suite_precompile_headers(platform_${name} ${group})
  # A module's private dependencies serve the opt-in headers that expose them (platform/gdi/qt.h).
  suite_check_headers(platform_${name} "${CMAKE_CURRENT_SOURCE_DIR}/include" USES ${ARG_PRIVATE_DEPS})
endfunction()

# <out> is <group>_qt when the dependencies name a Qt module, else <group>.
function(_suite_qt_group out group)
  list(FILTER ARGN INCLUDE REGEX "^Qt6::")
  if(ARGN)
    set(group ${group}_qt)
  endif()
  set(${out} ${group} PARENT_SCOPE)
endfunction()

# The time a test program may run. The sanitizer build (scripts/sanitize.sh) runs several times
# slower and raises it.
set(SUITE_TEST_TIMEOUT 900 CACHE STRING "Seconds a test program may run")

function(suite_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  # No absolute path of the checkout or the build folder is compiled in: two checkouts in
  # different folders then compile every test unit to the same text, and the compiler cache
  # serves one from the other. A test finds both folders when it runs
  # (<platform/testing/paths.h>); paths a test needs at compile time are relative to one of them
  # (SUITE_TEST_SOURCE_DIR, the test's folder in the checkout; a module's own data or helper
  # programs, made with $<PATH:RELATIVE_PATH,...>).
  file(RELATIVE_PATH test_source_dir "${CMAKE_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  target_compile_definitions(${name} PRIVATE
    SUITE_TEST_SOURCE_DIR="${test_source_dir}"
    SUITE_PYTHON="${SUITE_PYTHON}")
  target_link_libraries(${name} PRIVATE $<TARGET_NAME_IF_EXISTS:platform_test_support>)
  # Every assertion names its file (__FILE__), and a unity unit includes its sources by absolute
  # path: the file names are made relative to the checkout for the same reason.
  target_compile_options(${name} PRIVATE "-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  # The test sources themselves are compiled with -Og: their code gains nothing from -O2, whose
  # inlining of the expanded assertions made most of their compile time. The code under test
  # (the libraries and object libraries they link) keeps the build type's optimisation.
  target_compile_options(${name} PRIVATE $<$<NOT:$<CONFIG:Debug>>:${SUITE_TEST_OPTIMIZE}>)
  _suite_qt_group(group test ${ARG_DEPS})
  suite_precompile_headers(${name} ${group})
  add_test(NAME ${name} COMMAND ${name})
  # Each test program has a user folder of its own: the user store and the files kept beside it
  # (the user's defaults) are never shared with a program running at the same time. So has the
  # state the programs keep (the records of saves in place under way): a test never writes into
  # the home of the user who runs it.
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SUITE_SOURCE_DIR=${CMAKE_SOURCE_DIR};SUITE_BINARY_DIR=${CMAKE_BINARY_DIR};VELTA_REGISTRY_MACHINE=${SUITE_MACHINE_REGISTRY};VELTA_REGISTRY_USER=${SUITE_REGISTRY_DIR}/${name}/user.db;XDG_STATE_HOME=${SUITE_REGISTRY_DIR}/${name}/state;${ARG_ENV}"
    TIMEOUT ${SUITE_TEST_TIMEOUT})
endfunction()

# A long test program split into shares that CTest runs in parallel. The shares are made at the
# end of the folder's CMakeLists.txt, so that every property given to <name> there (its
# environment, its time limit) reaches each of them; each share has a user folder of its own.
function(suite_test_shards name count)
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _suite_test_shards [[${name}]] [[${count}]])")
endfunction()

function(_suite_test_shards name count)
  foreach(index RANGE 2 ${count})
    set(share ${name}-${index})
    add_test(NAME ${share} COMMAND ${name})
    foreach(property ENVIRONMENT ENVIRONMENT_MODIFICATION TIMEOUT LABELS RESOURCE_LOCK PROCESSORS
                     WORKING_DIRECTORY SKIP_RETURN_CODE COST)
      get_test_property(${name} ${property} value)
      if(property STREQUAL "ENVIRONMENT")
        list(FILTER value EXCLUDE REGEX "^(VELTA_REGISTRY_USER|XDG_STATE_HOME)=")
      endif()
      if(NOT value STREQUAL "NOTFOUND")
        set_property(TEST ${share} PROPERTY ${property} "${value}")
      endif()
    endforeach()
    math(EXPR shard "${index} - 1")
    set_property(TEST ${share} APPEND PROPERTY ENVIRONMENT "VELTA_REGISTRY_USER=${SUITE_REGISTRY_DIR}/${share}/user.db"
                 "XDG_STATE_HOME=${SUITE_REGISTRY_DIR}/${share}/state"
                 "GTEST_TOTAL_SHARDS=${count}" "GTEST_SHARD_INDEX=${shard}")
  endforeach()
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "GTEST_TOTAL_SHARDS=${count}" "GTEST_SHARD_INDEX=0")
endfunction()

function(suite_component name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;TEST_SOURCES;TEST_DEPS" ${ARGN})
  string(TOLOWER "${name}" lib)
  add_library(${lib} SHARED ${ARG_SOURCES})
  # A component library is loaded by class identifier (RTLD_LOCAL) and looked up by name only for
  # its server entry points and what its own sources mark with default visibility; nothing links
  # it. Everything else stays local: the classes it takes from its static libraries (its objects,
  # suite_common) are hidden at the link, so that its own references bind when it is linked, not
  # by a symbol look-up in every library of the process each time it is loaded.
  _suite_visibility(${lib} group ON)
  target_link_options(${lib} PRIVATE "LINKER:--exclude-libs,ALL")
  suite_precompile_headers(${lib} ${group})
  target_include_directories(${lib} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/include"
                                     PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(${lib} PRIVATE ${ARG_DEPS})
  target_link_libraries(${lib} PRIVATE $<TARGET_NAME_IF_EXISTS:suite_common>)
  set_target_properties(${lib} PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/lib")
  suite_version_block(${lib} "${name}")
  if(NOT TARGET ${lib}_headers AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/include")
    suite_check_headers(${lib} "${CMAKE_CURRENT_SOURCE_DIR}/include" USES ${ARG_DEPS})
  endif()
  # Register the library's classes into the build tree's registry store after each link.
  if(TARGET suite-regsvr)
    add_custom_command(TARGET ${lib} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E make_directory "${SUITE_REGISTRY_DIR}"
      COMMAND ${CMAKE_COMMAND} -E env "VELTA_REGISTRY_MACHINE=${SUITE_MACHINE_REGISTRY}"
              "VELTA_REGISTRY_USER=${SUITE_REGISTRY_DIR}/user-registration.db"
              "ASAN_OPTIONS=detect_leaks=0"
              $<TARGET_FILE:suite-regsvr> $<TARGET_FILE:${lib}>
      VERBATIM)
  endif()
  if(ARG_TEST_SOURCES)
    suite_test(${lib}_tests SOURCES ${ARG_TEST_SOURCES} DEPS ${ARG_TEST_DEPS})
    add_dependencies(${lib}_tests ${lib})
    # The component's classes are compiled into its tests: the tests carry a version block of
    # their own.
    suite_version_block(${lib}_tests "${lib}_tests")
  endif()
endfunction()

function(suite_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_libraries(${name} PRIVATE $<TARGET_NAME_IF_EXISTS:suite_common>)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
  suite_version_block(${name} "${name}")
endfunction()

function(suite_bench name)
  cmake_parse_arguments(ARG "" "MAIN" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(NOT ARG_MAIN)
    set(ARG_MAIN benchmark::benchmark_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark ${ARG_MAIN})
  # A benchmark finds the build folder (its registry store) from its own location
  # (<platform/testing/paths.h>), as the tests do: no path of the build machine is compiled in.
  target_link_libraries(${name} PRIVATE $<TARGET_NAME_IF_EXISTS:platform_test_support>)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
  suite_version_block(${name} "${name}")
endfunction()

function(suite_component_headers name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_library(${name}_headers INTERFACE)
  add_library(${name}::headers ALIAS ${name}_headers)
  target_include_directories(${name}_headers INTERFACE "${CMAKE_CURRENT_SOURCE_DIR}/include")
  target_link_libraries(${name}_headers INTERFACE platform::com ${ARG_DEPS})
  suite_check_headers(${name}_headers "${CMAKE_CURRENT_SOURCE_DIR}/include")
endfunction()

function(suite_component_objects name)
  cmake_parse_arguments(ARG "MODEL;HIDDEN" "" "SOURCES;DEPS" ${ARGN})
  if(ARG_MODEL)
    set(target ${name}_model)
  else()
    set(target ${name}_objects)
  endif()
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/include"
                                              "${CMAKE_CURRENT_SOURCE_DIR}/src")
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  _suite_visibility(${target} group ${ARG_HIDDEN})
  suite_precompile_headers(${target} ${group})
endfunction()

# With HIDDEN, a module's code exports only what it marks; <group_out> names the
# precompiled header group that matches.
function(_suite_visibility target group_out hidden)
  if(hidden)
    set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    set(${group_out} component_hidden PARENT_SCOPE)
  else()
    set(${group_out} component PARENT_SCOPE)
  endif()
endfunction()

function(suite_check_headers target dir)
  cmake_parse_arguments(ARG "" "" "USES" ${ARGN})
  if(NOT SUITE_CHECK_HEADERS)
    return()
  endif()
  file(GLOB_RECURSE headers RELATIVE "${dir}" CONFIGURE_DEPENDS "${dir}/*.h")
  if(NOT headers)
    return()
  endif()
  list(SORT headers)
  set(sources "")
  foreach(header IN LISTS headers)
    string(MAKE_C_IDENTIFIER "${header}" id)
    set(source "${CMAKE_CURRENT_BINARY_DIR}/header_check/${id}.cpp")
    file(CONFIGURE OUTPUT "${source}" CONTENT "#include <${header}>\n#include <${header}>\n")
    list(APPEND sources "${source}")
  endforeach()
  add_library(${target}_header_check OBJECT ${sources})
  target_link_libraries(${target}_header_check PRIVATE ${target} ${ARG_USES})
  # Only the parse matters: no optimisation and no debug information keep the check cheap.
  target_compile_options(${target}_header_check PRIVATE -O0 -g0)
  set_target_properties(${target}_header_check PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
endfunction()

# Unity builds. Most of a unit's compile time goes into parsing the headers it shares with its
# neighbours (the standard library, Qt, GoogleTest, the JSON library); a unity unit includes a
# batch of a target's sources and parses them once. A target joins by name: its sources must get
# on with each other in one unit (no two files defining the same name in an anonymous namespace
# or as a static function, no file-wide macros or `using namespace` that change a neighbour's
# meaning, no member or variable named like a Qt keyword macro such as `slots`, no test fixture in
# an anonymous namespace: its tests' classes derive from it, which gcc warns about outside the
# main file). Helpers that several test files need live once in the tests' shared header. The version
# blocks stay units of their own (they change with every commit).
# The batch size trades CPU time against the cost of rebuilding a batch after one of its files
# changes: 16 leaves most targets one or two units. SUITE_UNITY_BATCH=0 puts each target in one
# unit, which checks every pair of its files against each other (do that after adding files to a
# target that opts in); SUITE_UNITY_BUILD=OFF compiles every file on its own.
option(SUITE_UNITY_BUILD "Compile the targets that opt in (suite_unity_build) as unity units" ON)
set(SUITE_UNITY_BATCH 16 CACHE STRING "Sources per unity unit of the targets that opt in (0: one unit per target)")
function(suite_unity_build)
  cmake_parse_arguments(ARG "" "BATCH" "" ${ARGN})
  if(NOT SUITE_UNITY_BUILD)
    return()
  endif()
  if("${ARG_BATCH}" STREQUAL "")
    set(ARG_BATCH ${SUITE_UNITY_BATCH})
  endif()
  foreach(target IN LISTS ARG_UNPARSED_ARGUMENTS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ARG_BATCH})
  endforeach()
endfunction()

# suite_unity_library(<target>...): a library's sources as unity units, as suite_unity_build does,
# unless SUITE_UNITY_LIBRARIES is off. A program that links a static library takes only the
# objects it needs from it; with unity units an object is a whole batch, and a program that needs
# one of its files gets every file of the batch and all that they call. So such a library names
# every library its files use, and every program carries its own version block (fuzz targets
# included), which the program libraries' files ask for.
option(SUITE_UNITY_LIBRARIES "Compile the libraries that opt in (suite_unity_library) as unity units" ON)
function(suite_unity_library)
  if(SUITE_UNITY_LIBRARIES)
    suite_unity_build(${ARGN})
  endif()
endfunction()

# Adds every sub-folder of the current folder that has a CMakeLists.txt: the FIRST ones in the
# order given (those the others build on), then the rest in name order.
function(suite_add_subdirectories)
  cmake_parse_arguments(ARG "" "" "FIRST" ${ARGN})
  file(GLOB children RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  list(REMOVE_ITEM children ${ARG_FIRST})
  foreach(child IN LISTS ARG_FIRST children)
    if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${child}" AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt")
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
