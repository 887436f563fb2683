# The embedded browser's readers of its pages: requests to the folder scheme, posts through the
# message bridge. The browser itself is not started: the target calls the readers it hands
# requests and posts to, which live in the engine library the front loads.
if(TARGET platform_web)
  suite_fuzz(fuzz_web_bridge
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_web_bridge.cpp
    DEPS platform::web platform_web_engine platform::com platform::registry platform::storage Qt6::Core)
  target_include_directories(fuzz_web_bridge PRIVATE "${CMAKE_SOURCE_DIR}/platform/web/src")
endif()
