# Arbitrary addresses through the editor's built-in pages and its web pane's history.
suite_fuzz(fuzz_veltax_web SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_veltax_web.cpp"
  "${PROJECT_SOURCE_DIR}/apps/velta-x/src/web_history.cpp" DEPS Qt6::Core)
target_include_directories(fuzz_veltax_web PRIVATE "${PROJECT_SOURCE_DIR}/apps/velta-x/src")
