# The item library's readers: the item stream, the .itm file, the item JSON form and the item
# document's snapshot.
if(TARGET rostelstore_objects AND TARGET revertix_objects)
  suite_fuzz(fuzz_rostelstore SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_rostelstore.cpp"
             DEPS rostelstore_objects revertix_objects)
  # The classes are compiled into the target: it carries a version block of its own.
  suite_version_block(fuzz_rostelstore "fuzz_rostelstore")
  # The objects an item holds are made by class identifier: the build tree's machine registry
  # store knows their libraries.
  target_compile_definitions(fuzz_rostelstore PRIVATE FUZZ_BUILD_REGISTRY)
endif()
