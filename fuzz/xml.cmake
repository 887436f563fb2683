# The XML DOM's readers: loadXML (UTF-16 text) and load from a byte stream (any encoding).
suite_fuzz(fuzz_xml_load SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_xml_load.cpp" DEPS platform::xml)
target_include_directories(fuzz_xml_load PRIVATE "${CMAKE_SOURCE_DIR}/platform/storage/include")
