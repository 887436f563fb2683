# The progress line's readers: its record and its JSON form.
if(TARGET schedra_objects AND TARGET penline_objects)
  suite_fuzz(fuzz_schedra_tline SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_schedra_tline.cpp"
             DEPS schedra_objects rostelstore_objects revertix_objects penline_objects)
  suite_version_block(fuzz_schedra_tline "fuzz_schedra_tline")
endif()
