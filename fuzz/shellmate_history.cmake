# The shell helper's file-choice history read back from arbitrary registry values.
if(TARGET shellmate_objects)
  suite_fuzz(fuzz_shellmate_history SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_shellmate_history.cpp"
             DEPS shellmate_objects)
  target_include_directories(fuzz_shellmate_history PRIVATE "${PROJECT_SOURCE_DIR}/components/shellmate/src")
  suite_version_block(fuzz_shellmate_history "fuzz_shellmate_history")
endif()
