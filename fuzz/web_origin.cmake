# The editor's browser wrapper: page origins, addresses and messages handed to its own event
# handlers by a stand-in browser, against the filter that takes messages only from the editor's
# own pages.
if(TARGET apps_common)
  suite_fuzz(fuzz_web_origin SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_web_origin.cpp" DEPS apps_common Qt6::Core)
endif()
