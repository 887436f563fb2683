# The calendar readers: the calendar set and display stream forms and their JSON forms.
if(TARGET presetta_objects)
  suite_fuzz(fuzz_presetta SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_presetta.cpp" DEPS presetta_objects)
  # The classes are compiled into the target: it carries a version block of its own.
  suite_version_block(fuzz_presetta "fuzz_presetta")
  # The sets create their date lines by class identifier: the build tree's registry store
  # knows the line attribute library.
  target_compile_definitions(fuzz_presetta PRIVATE FUZZ_BUILD_REGISTRY)
endif()
