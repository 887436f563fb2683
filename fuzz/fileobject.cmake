# The file object's stored form: the record alone, the object's stream face, and a storage image.
if(TARGET fileobject_objects)
  suite_fuzz(fuzz_fileobject SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_fileobject.cpp" DEPS fileobject_objects)
  # The classes are compiled into the target: it carries a version block of its own.
  suite_version_block(fuzz_fileobject "fuzz_fileobject")
endif()
