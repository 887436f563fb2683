# The layer's JSON form and the layer list's JSON requests.
if(TARGET schedra_objects AND TARGET penline_objects)
  suite_fuzz(fuzz_schedra_layer_json SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_schedra_layer_json.cpp"
             DEPS schedra_objects rostelstore_objects revertix_objects penline_objects)
  suite_version_block(fuzz_schedra_layer_json "fuzz_schedra_layer_json")
endif()
