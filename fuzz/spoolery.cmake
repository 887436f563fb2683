# The paper tables over whatever a driver reports: papers, sizes, extents and offsets, and the
# layout of drawing sizes over them.
if(TARGET spoolery_model)
  suite_fuzz(fuzz_spoolery_tables SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_spoolery_tables.cpp" DEPS spoolery_model)
endif()
