# Build helpers shared by every module of the suite.
#
#   suite_platform_module(<name> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
#       shared library platform_<name> (one copy of the platform's process-wide state),
#       public headers in <dir>/include
#   suite_component(<name> SOURCES ... [DEPS ...])
#       component library lib<name>.so with its version block, registered into the
#       build tree's registry store after linking once the COM runtime exists
#   suite_program(<name> SOURCES ... [DEPS ...])
#       a program with its version block
#   suite_test(<name> SOURCES ... [DEPS ...] [ENV ...])
#       a GoogleTest program registered with CTest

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
endfunction()

function(suite_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    SUITE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    SUITE_BINARY_DIR="${CMAKE_BINARY_DIR}"
    SUITE_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    SUITE_PYTHON="${SUITE_PYTHON}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VELTA_REGISTRY_MACHINE=${SUITE_MACHINE_REGISTRY};VELTA_REGISTRY_USER=${SUITE_REGISTRY_DIR}/user-${name}.db;${ARG_ENV}"
    TIMEOUT 900)
endfunction()

function(suite_component name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;TEST_SOURCES;TEST_DEPS" ${ARGN})
  string(TOLOWER "${name}" lib)
  add_library(${lib} SHARED ${ARG_SOURCES})
  target_include_directories(${lib} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/include"
                                     PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(${lib} PRIVATE ${ARG_DEPS})
  target_link_libraries(${lib} PRIVATE $<TARGET_NAME_IF_EXISTS:suite_common>)
  set_target_properties(${lib} PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/lib")
  suite_version_block(${lib} "${name}")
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

# Adds every sub-folder of the current folder that has a CMakeLists.txt.
function(suite_add_subdirectories)
  file(GLOB children RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${child}" AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt")
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
