# The comment's readers: its record in every revision, the comment list's stream, and the
# comment's JSON form.
if(TARGET schedra_objects AND TARGET penline_objects)
  suite_fuzz(fuzz_schedra_comments SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_schedra_comments.cpp"
             DEPS schedra_objects rostelstore_objects revertix_objects penline_objects)
  suite_version_block(fuzz_schedra_comments "fuzz_schedra_comments")
endif()
