# The schedule editor's file readers: the archived-storage record and the signed JSON file.
if(TARGET veltax_objects)
  suite_fuzz(fuzz_veltax_files SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_veltax_files.cpp" DEPS veltax_objects)
  # The editor's classes read the program's version block: the target carries one of its own.
  suite_version_block(fuzz_veltax_files "fuzz_veltax_files")
endif()
