# Resource documents: the stream form of the document and of the list control, and XML texts put
# into the control, with every item's cells read afterwards.
if(TARGET glossar_objects)
  suite_fuzz(fuzz_glossar SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_glossar.cpp" DEPS glossar_objects)
  # The classes are compiled into the target: it carries a version block of its own.
  suite_version_block(fuzz_glossar "fuzz_glossar")
endif()
