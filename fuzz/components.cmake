# The line and box objects' forms, the stock pages' alias lists and the common JSON and XML readers.
if(TARGET penline_objects AND TARGET stockpage_objects)
  suite_fuzz(fuzz_component_forms SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_component_forms.cpp"
    DEPS penline_objects stockpage_objects suite_common)
  suite_version_block(fuzz_component_forms "fuzz_component_forms")
endif()
