# The print form's JSON readers (form document, draw object, the "form" request) and the
# embedded-data decoders.
if(TARGET tablonstore_objects)
  suite_fuzz(fuzz_tablonstore_json SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_tablonstore_json.cpp"
             DEPS tablonstore_objects Qt6::Gui)
  suite_version_block(fuzz_tablonstore_json "fuzz_tablonstore_json")
endif()
