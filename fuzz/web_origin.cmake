# The editor's browser wrapper: page origins, addresses and messages handed to its own event
# handlers by a stand-in browser, against the filter that takes messages only from the editor's
# own pages.
if(TARGET apps_common AND TARGET platform_web)
  suite_fuzz(fuzz_web_origin SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_web_origin.cpp" DEPS apps_common platform_web_engine Qt6::Core)
  # The browser's message bridge, whose posts the wrapper is also handed.
  target_include_directories(fuzz_web_origin PRIVATE "${CMAKE_SOURCE_DIR}/platform/web/src")
  # The stand-in browser writes only what the wrapper reaches over the tests' browser stub.
  target_include_directories(fuzz_web_origin PRIVATE "${CMAKE_SOURCE_DIR}/components/common/testing/include")
endif()
