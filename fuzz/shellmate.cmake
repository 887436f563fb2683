# The shell helper's entry readers (internet shortcuts, tools) and the splitting of its answers.
if(TARGET shellmate_favorites)
  suite_fuzz(fuzz_shellmate_entries SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_shellmate_entries.cpp"
             DEPS shellmate_favorites suite_common)
  suite_version_block(fuzz_shellmate_entries "fuzz_shellmate_entries")
endif()
