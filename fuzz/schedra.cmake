# The network objects' readers: the sub-item master list (and through it the collection stream
# and the item documents' records), the leader label, the activity and the node, each as a stream
# record and as JSON, and node references; the file objects the records carry are made in the target.
if(TARGET schedra_objects AND TARGET rostelstore_objects AND TARGET revertix_objects AND TARGET penline_objects
   AND TARGET fileobject_objects)
  suite_fuzz(fuzz_schedra SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_schedra.cpp" DEPS schedra_objects rostelstore_objects
             revertix_objects penline_objects fileobject_objects)
  # The classes are compiled into the target: it carries a version block of its own.
  suite_version_block(fuzz_schedra "fuzz_schedra")
endif()
