# The layer's stream reader (its members, flags, revision, draw attributes, fields and current
# objects in every revision) and the project stream's sheet block with its item rows.
if(TARGET schedra_objects AND TARGET penline_objects)
  suite_fuzz(fuzz_schedra_layer SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_schedra_layer.cpp"
             DEPS schedra_objects rostelstore_objects revertix_objects penline_objects)
  suite_version_block(fuzz_schedra_layer "fuzz_schedra_layer")
  # The document's face for fakes is shared with the library's tests.
  target_include_directories(fuzz_schedra_layer PRIVATE "${CMAKE_SOURCE_DIR}/components/schedra/tests")
endif()
