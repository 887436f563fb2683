# The item-master editor's readers: .itm files opened through its template and JSON imported.
if(TARGET rostelx_objects)
  suite_fuzz(fuzz_rostelx SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_rostelx.cpp" DEPS rostelx_objects Qt6::Widgets)
  suite_version_block(fuzz_rostelx "fuzz_rostelx")
  # The item document is created by class identifier: the build tree's machine registry store
  # knows its library.
  target_compile_definitions(fuzz_rostelx PRIVATE FUZZ_BUILD_REGISTRY)
endif()
