# Pictures, fonts, objects named by streams and storages, variants and the property-map block.
suite_fuzz(fuzz_ole_objects
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_ole_objects.cpp
  DEPS platform::storage platform::gdi platform::com platform::registry)
