# The system defaults' readers: its stream form and its JSON form.
if(TARGET presetta_objects)
  suite_fuzz(fuzz_presetta_system SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_presetta_system.cpp" DEPS presetta_objects)
  # The classes are compiled into the target: it carries a version block of its own.
  suite_version_block(fuzz_presetta_system "fuzz_presetta_system")
  # The owned default objects are created by class identifier: the build tree's machine registry
  # store knows their libraries.
  target_compile_definitions(fuzz_presetta_system PRIVATE FUZZ_BUILD_REGISTRY)
endif()
