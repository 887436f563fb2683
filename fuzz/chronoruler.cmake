if(TARGET chronoruler_objects)
  suite_fuzz(fuzz_chronoruler_forms
    SOURCES "${CMAKE_SOURCE_DIR}/components/chronoruler/fuzz/fuzz_chronoruler_forms.cpp"
    DEPS chronoruler_objects)
  suite_version_block(fuzz_chronoruler_forms "fuzz_chronoruler_forms")
  target_compile_definitions(fuzz_chronoruler_forms PRIVATE FUZZ_MACHINE_REGISTRY="${SUITE_MACHINE_REGISTRY}")
endif()
