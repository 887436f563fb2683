# The item library's readers: the item stream, the .itm file and the item JSON form.
if(TARGET rostelstore_objects)
  suite_fuzz(fuzz_rostelstore SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_rostelstore.cpp" DEPS rostelstore_objects)
  # The classes are compiled into the target: it carries a version block of its own.
  suite_version_block(fuzz_rostelstore "fuzz_rostelstore")
endif()
