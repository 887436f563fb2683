# The project document's stream reader: every field and part block of each format version, the
# sheet block with its rows, the fonts, the older editions' blocks and the repairs.
if(TARGET schedra_objects AND TARGET penline_objects)
  suite_fuzz(fuzz_schedra_project SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_schedra_project.cpp"
             DEPS schedra_objects rostelstore_objects revertix_objects penline_objects)
  suite_version_block(fuzz_schedra_project "fuzz_schedra_project")
  # The test support's memory stream stands for a pipe (header only).
  target_include_directories(fuzz_schedra_project PRIVATE "${CMAKE_SOURCE_DIR}/components/common/testing/include")
  # The parts other libraries make are created by class identifier: the build tree's machine
  # registry store knows their libraries.
  target_compile_definitions(fuzz_schedra_project PRIVATE FUZZ_BUILD_REGISTRY)
endif()
