# The project document's JSON form and its requests.
if(TARGET schedra_objects AND TARGET rostelstore_objects AND TARGET revertix_objects AND TARGET penline_objects)
  suite_fuzz(fuzz_schedra_planwork_json SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_schedra_planwork_json.cpp"
             DEPS schedra_objects rostelstore_objects revertix_objects penline_objects)
  suite_version_block(fuzz_schedra_planwork_json "fuzz_schedra_planwork_json")
  # The drawing attributes, the project template and the time scale with its holiday masters are
  # created by class identifier: the build tree's machine registry store knows their libraries.
  target_compile_definitions(fuzz_schedra_planwork_json PRIVATE FUZZ_BUILD_REGISTRY)
  add_dependencies(fuzz_schedra_planwork_json presetta spanset chronoruler calrest)
endif()
