# Arbitrary bytes opened as a plain archive file by a multi-document template's document.
if(TARGET platform_frame)
  suite_fuzz(fuzz_frame_plain SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_frame_plain.cpp"
    DEPS platform::frame platform::storage Qt6::Widgets)
  # The records document the framework's own tests use.
  target_include_directories(fuzz_frame_plain PRIVATE "${PROJECT_SOURCE_DIR}/platform/frame/tests")
endif()
