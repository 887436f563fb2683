# The form view's display settings: the TablonImpl stream.
if(TARGET tablonpreset_objects)
  suite_fuzz(fuzz_tablonpreset_impl SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_tablonpreset_impl.cpp"
             DEPS tablonpreset_objects)
  # The classes are compiled into the target: it carries a version block of its own.
  suite_version_block(fuzz_tablonpreset_impl "fuzz_tablonpreset_impl")
endif()
