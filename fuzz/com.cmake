# Automation value conversions and date parsing on arbitrary text.
suite_fuzz(fuzz_com_variant
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_com_variant.cpp
  DEPS platform::com)
