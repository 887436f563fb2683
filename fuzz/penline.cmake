# The JSON and record readers of the line and box attributes.
if(TARGET penline_model)
  suite_fuzz(fuzz_penline_attrs SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_penline_attrs.cpp" DEPS penline_model)
endif()
