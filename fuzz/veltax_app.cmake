# The schedule editor's readers of what the desktop and earlier runs hand it: the command line,
# autosave records, favourites folders, signed JSON files on disk and project files opened by the
# editor's document.
if(TARGET veltax_objects)
  suite_fuzz(fuzz_veltax_app SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_veltax_app.cpp" DEPS veltax_objects Qt6::Widgets)
  # The editor's classes read the program's version block: the target carries one of its own.
  suite_version_block(fuzz_veltax_app "fuzz_veltax_app")
  # The project document is created by class identifier: the build tree's machine registry store
  # knows its library.
  target_compile_definitions(fuzz_veltax_app PRIVATE FUZZ_BUILD_REGISTRY)
endif()
