if(TARGET chronoruler_objects)
  suite_fuzz(fuzz_chronoruler_forms
    SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_chronoruler_forms.cpp"
    DEPS chronoruler_objects)
  suite_version_block(fuzz_chronoruler_forms "fuzz_chronoruler_forms")
  target_compile_definitions(fuzz_chronoruler_forms PRIVATE FUZZ_BUILD_REGISTRY)
  # The holiday masters are created by class identifier: their library must be built and registered.
  add_dependencies(fuzz_chronoruler_forms calrest)
endif()
