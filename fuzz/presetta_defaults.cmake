# The system objects' defaults readers: registry keys, the defaults XML document and the system
# defaults file.
if(TARGET presetta_objects AND TARGET tablonpreset_objects)
  suite_fuzz(fuzz_presetta_defaults SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_presetta_defaults.cpp"
             DEPS presetta_objects tablonpreset_objects)
  # The classes are compiled into the target: it carries a version block of its own.
  suite_version_block(fuzz_presetta_defaults "fuzz_presetta_defaults")
  # The parts are created by class identifier: the build tree's machine registry store knows
  # their libraries.
  target_compile_definitions(fuzz_presetta_defaults PRIVATE FUZZ_BUILD_REGISTRY)
endif()
