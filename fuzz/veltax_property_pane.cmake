# The schedule editor's property pane: arbitrary text as the new value of each editable value
# over a small project.
if(TARGET veltax_objects)
  suite_fuzz(fuzz_veltax_property_pane SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_veltax_property_pane.cpp"
             DEPS veltax_objects Qt6::Widgets)
  # The editor's classes read the program's version block: the target carries one of its own.
  suite_version_block(fuzz_veltax_property_pane "fuzz_veltax_property_pane")
  # The printer service is made as the editor's tests make it.
  target_include_directories(fuzz_veltax_property_pane PRIVATE "${CMAKE_SOURCE_DIR}/apps/velta-x/tests")
  # The project document is created by class identifier: the build tree's machine registry store
  # knows its library.
  target_compile_definitions(fuzz_veltax_property_pane PRIVATE FUZZ_BUILD_REGISTRY)
endif()
