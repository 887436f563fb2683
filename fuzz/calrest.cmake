# The holiday masters' and libraries' readers: master and library streams, library file archives.
if(TARGET calrest_objects)
  suite_fuzz(fuzz_calrest_readers SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_calrest_readers.cpp" DEPS calrest_objects)
  # The classes are compiled into the target: it carries a version block of its own.
  suite_version_block(fuzz_calrest_readers "fuzz_calrest_readers")
endif()
