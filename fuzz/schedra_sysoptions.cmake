# The project document's reader of a print form's options (fonts and colours of the schedule).
if(TARGET schedra_objects AND TARGET penline_objects)
  suite_fuzz(fuzz_schedra_sysoptions SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_schedra_sysoptions.cpp"
             DEPS schedra_objects rostelstore_objects revertix_objects penline_objects)
  suite_version_block(fuzz_schedra_sysoptions "fuzz_schedra_sysoptions")
endif()
