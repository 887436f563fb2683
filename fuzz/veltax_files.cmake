# The schedule editor's file readers: the archived-storage record and the signed JSON file.
if(TARGET veltax_objects)
  suite_fuzz(fuzz_veltax_files SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_veltax_files.cpp" DEPS veltax_objects)
endif()
