# Registry values as the suite reads them, and class ids in text.
if(TARGET suite_common)
  suite_fuzz(fuzz_registry_values SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_registry_values.cpp" DEPS suite_common)
  suite_version_block(fuzz_registry_values "fuzz_registry_values")
endif()
