# The text decoders and the checked formatter on arbitrary bytes.
suite_fuzz(fuzz_text
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_text.cpp
  DEPS platform::text)
