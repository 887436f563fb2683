# The print range's and the outline list's readers: the print range's record and JSON form, the
# print-range list's collection stream and JSON list, and the outline list's record and JSON
# form, resolved through a document's layer list.
if(TARGET schedra_objects AND TARGET penline_objects)
  suite_fuzz(fuzz_schedra_ranges SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_schedra_ranges.cpp"
             DEPS schedra_objects rostelstore_objects revertix_objects penline_objects)
  target_include_directories(fuzz_schedra_ranges PRIVATE "${CMAKE_SOURCE_DIR}/components/schedra/tests")
  suite_version_block(fuzz_schedra_ranges "fuzz_schedra_ranges")
endif()
