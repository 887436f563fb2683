# The view controls' stream records: the network view's and the item views'.
if(TARGET arrowpane_objects AND TARGET rostelpane_objects)
  suite_fuzz(fuzz_view_streams SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_view_streams.cpp"
             DEPS arrowpane_objects rostelpane_objects Qt6::Widgets)
  # The classes are compiled into the target: it carries a version block of its own.
  suite_version_block(fuzz_view_streams "fuzz_view_streams")
endif()
