# The project document's paste: a layer storage read back from arbitrary clipboard bytes.
if(TARGET schedra_objects AND TARGET penline_objects)
  suite_fuzz(fuzz_schedra_paste SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_schedra_paste.cpp"
             DEPS schedra_objects rostelstore_objects revertix_objects penline_objects Qt6::Widgets)
  suite_version_block(fuzz_schedra_paste "fuzz_schedra_paste")
endif()
