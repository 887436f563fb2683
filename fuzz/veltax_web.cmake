# The editor's web pane: arbitrary addresses through its built-in pages and its history, and
# arbitrary page messages into its message protocol over the tests' small project.
if(TARGET veltax_objects)
  suite_fuzz(fuzz_veltax_web SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_veltax_web.cpp" DEPS veltax_objects
             apps_common_test_support Qt6::Widgets)
  # The stand-in browser and surroundings of the pane are the editor tests' own.
  target_include_directories(fuzz_veltax_web PRIVATE "${CMAKE_SOURCE_DIR}/apps/velta-x/tests")
  # The editor's classes read the program's version block: the target carries one of its own.
  suite_version_block(fuzz_veltax_web "fuzz_veltax_web")
  # The project document and its parts are created by class identifier: the build tree's machine
  # registry store knows their libraries.
  target_compile_definitions(fuzz_veltax_web PRIVATE FUZZ_BUILD_REGISTRY)
endif()
