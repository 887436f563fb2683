# Item data read back from the clipboard: the bytes of the item format, taken as a storage by the
# OLE clipboard reader and loaded into a new item and over an existing one, or pasted by the item
# document itself (with its undo engine).
if(TARGET rostelstore_objects AND TARGET revertix_objects)
  suite_fuzz(fuzz_rostel_clipboard SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_rostel_clipboard.cpp"
             DEPS rostelstore_objects revertix_objects Qt6::Widgets)
  suite_version_block(fuzz_rostel_clipboard "fuzz_rostel_clipboard")
endif()
