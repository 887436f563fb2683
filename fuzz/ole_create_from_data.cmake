# Embedded objects made from arbitrary data objects: the suite's embed format as a block or a
# storage, and other formats.
suite_fuzz(fuzz_ole_create_from_data
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_ole_create_from_data.cpp
  DEPS platform::ui platform::storage platform::com platform::registry Qt6::Widgets)
