suite_fuzz(fuzz_gdi_emf
  SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/fuzz_gdi_emf.cpp"
  DEPS platform::gdi)
