# The project meta form's readers: its stream, its JSON form and its requests.
if(TARGET templex_objects)
  suite_fuzz(fuzz_templex SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_templex.cpp" DEPS templex_objects)
  # The class is compiled into the target: it carries a version block of its own.
  suite_version_block(fuzz_templex "fuzz_templex")
endif()
