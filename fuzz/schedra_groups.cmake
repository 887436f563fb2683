# The shared-node group's readers: its record and its JSON form, resolved through a document's
# layer list.
if(TARGET schedra_objects AND TARGET penline_objects)
  suite_fuzz(fuzz_schedra_groups SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_schedra_groups.cpp"
             DEPS schedra_objects rostelstore_objects revertix_objects penline_objects)
  suite_version_block(fuzz_schedra_groups "fuzz_schedra_groups")
  # The document's face for fakes is shared with the library's tests.
  target_include_directories(fuzz_schedra_groups PRIVATE "${CMAKE_SOURCE_DIR}/components/schedra/tests")
endif()
