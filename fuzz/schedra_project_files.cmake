# The project document's file face (a project file opened from the input: compound or flat file,
# the "Contents" stream's count and image, the document's storage and project stream) and its
# snapshot face.
if(TARGET schedra_objects AND TARGET penline_objects)
  suite_fuzz(fuzz_schedra_project_files SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_schedra_project_files.cpp"
             DEPS schedra_objects rostelstore_objects revertix_objects penline_objects tablonstore_objects Qt6::Widgets)
  suite_version_block(fuzz_schedra_project_files "fuzz_schedra_project_files")
endif()
