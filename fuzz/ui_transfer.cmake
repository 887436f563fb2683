# What other programs hand the suite: the clipboard's formats read in every medium, a picture
# flushed for other programs, files dropped on the main frame and drops on a drop target.
suite_fuzz(fuzz_ui_transfer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_ui_transfer.cpp
  DEPS platform::frame platform::ui platform::gdi platform::storage platform::com platform::registry Qt6::Widgets)
