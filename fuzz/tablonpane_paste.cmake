# The form view's paste: bytes on the clipboard as Tablon.Document.1.
if(TARGET tablonpane_objects AND TARGET tablonstore_objects)
  suite_fuzz(fuzz_tablonpane_paste SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_tablonpane_paste.cpp"
             DEPS tablonpane_objects tablonstore_objects Qt6::Widgets)
  target_include_directories(fuzz_tablonpane_paste PRIVATE "${CMAKE_SOURCE_DIR}/components/tablonpane/src"
                                                           "${CMAKE_SOURCE_DIR}/components/tablonstore/src")
  # The classes are compiled into the target: it carries a version block of its own.
  suite_version_block(fuzz_tablonpane_paste "fuzz_tablonpane_paste")
endif()
