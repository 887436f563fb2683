# The common helpers that read outside text: date patterns, Base64, JSON typed reads.
if(TARGET suite_common)
  suite_fuzz(fuzz_common_text SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_common_text.cpp" DEPS suite_common)
endif()
