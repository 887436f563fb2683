# The XML DOM's readers: loadXML (UTF-16 text), load from a byte stream (any encoding) and the
# document's stream face (over the storage layer's memory streams).
suite_fuzz(fuzz_xml_load SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_xml_load.cpp" DEPS platform::xml platform::storage
           platform::registry)
