# The form editor's readers: form files (.lytx), older form files (.lyt) and JSON form files
# opened through its template.
if(TARGET tablonx_objects)
  suite_fuzz(fuzz_tablonx SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_tablonx.cpp" DEPS tablonx_objects Qt6::Widgets)
  suite_version_block(fuzz_tablonx "fuzz_tablonx")
  # The form, its view control and the meta form are created by class identifier: the build
  # tree's machine registry store knows their libraries.
  target_compile_definitions(fuzz_tablonx PRIVATE FUZZ_BUILD_REGISTRY)
endif()
