# The system strings readers: the table's and an entry's stream form, the table's registry
# image, both JSON forms, and the form defaults' stream.
if(TARGET sysquote_objects AND TARGET tablonpreset_objects)
  suite_fuzz(fuzz_sysquote SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_sysquote.cpp"
             DEPS sysquote_objects tablonpreset_objects)
  # The classes are compiled into the target: it carries a version block of its own.
  suite_version_block(fuzz_sysquote "fuzz_sysquote")
endif()
