# The compound-file reader on arbitrary bytes.
suite_fuzz(fuzz_storage_reader
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_storage_reader.cpp
  DEPS platform::storage)

# The object archive reader on arbitrary bytes.
suite_fuzz(fuzz_storage_archive
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_storage_archive.cpp
  DEPS platform::archive platform::storage platform::registry)

# Damaged compound files opened for writing, changed, committed and reopened.
suite_fuzz(fuzz_storage_readwrite
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_storage_readwrite.cpp
  DEPS platform::storage platform::registry)

# The cached presentations of an embedded object's storage, read from arbitrary storages; seeds
# written by the presentation writer.
suite_fuzz(fuzz_storage_presentation
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_storage_presentation.cpp
  DEPS platform::storage platform::gdi platform::registry)
