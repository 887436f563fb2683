# The view controls' stream records: the network view's, the item views' and the outline view's.
if(TARGET arrowpane_objects AND TARGET rostelpane_objects AND TARGET treepane_objects)
  suite_fuzz(fuzz_view_streams SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_view_streams.cpp"
             DEPS arrowpane_objects rostelpane_objects treepane_objects Qt6::Widgets)
  # The classes are compiled into the target: it carries a version block of its own.
  suite_version_block(fuzz_view_streams "fuzz_view_streams")
endif()
# The network view's paste, placed with the mouse on a shown view: the view is hosted as its
# tests host it, on a real project document made by class identifier.
if(TARGET arrowpane_objects AND TARGET suite_test_support)
  suite_fuzz(fuzz_view_paste SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_view_paste.cpp"
             DEPS arrowpane_objects suite_test_support GTest::gtest Qt6::Widgets)
  suite_version_block(fuzz_view_paste "fuzz_view_paste")
  target_include_directories(fuzz_view_paste PRIVATE "${CMAKE_SOURCE_DIR}/components/arrowpane/tests")
  target_compile_definitions(fuzz_view_paste PRIVATE FUZZ_BUILD_REGISTRY)
endif()
