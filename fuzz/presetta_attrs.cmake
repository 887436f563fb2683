# The drawing attributes' and the item columns' readers: the stream forms, the column set's
# registry image and the JSON forms.
if(TARGET presetta_objects)
  suite_fuzz(fuzz_presetta_attrs SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_presetta_attrs.cpp" DEPS presetta_objects)
  # The classes are compiled into the target: it carries a version block of its own.
  suite_version_block(fuzz_presetta_attrs "fuzz_presetta_attrs")
  # The entries are line and box attributes created by class identifier: the build tree's
  # machine registry store knows their library.
  target_compile_definitions(fuzz_presetta_attrs PRIVATE FUZZ_BUILD_REGISTRY)
endif()
