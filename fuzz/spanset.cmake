# The project term template's readers: its stream record and its JSON form, and the term page's
# arithmetic over whatever a reader let through.
if(TARGET spanset_objects)
  suite_fuzz(fuzz_spanset SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_spanset.cpp" DEPS spanset_objects)
  # The classes are compiled into the target: it carries a version block of its own.
  suite_version_block(fuzz_spanset "fuzz_spanset")
endif()
