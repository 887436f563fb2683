# The print-form library's readers: the draw object's stream (both editions), its property
# stream, the form document's stream and the form files (.lytx, .lyt).
if(TARGET tablonstore_objects)
  suite_fuzz(fuzz_tablonstore SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_tablonstore.cpp"
             DEPS tablonstore_objects Qt6::Gui)
  # The classes are compiled into the target: it carries a version block of its own.
  suite_version_block(fuzz_tablonstore "fuzz_tablonstore")
endif()
