#pragma once
// A program driven by an input script, for end-to-end tests of the real program: when the
// environment names a script, the program asks nothing of a person. Message boxes, file
// dialogs and the chooser of insertable classes are answered from what the script queued
// (`answer`, `file`, `insert`; a box queued as `answer shown` is shown for the script's next
// steps to answer), else by the default button and by cancelling; addresses are not
// handed to the desktop. Each of these is logged, a line each, to the file SUITE_UI_LOG names
// (else standard error):
//
//   box<TAB><caption><TAB><text><TAB><answer>      file<TAB><title><TAB><chosen path or empty>
//   beep<TAB><type>                                open<TAB><address>
//   insert<TAB><entry picked or empty><TAB><entry offered><TAB>...   (the chooser of insertable classes)
//   front<TAB><title of the window brought to the front>
//
// (line breaks inside a text are written as \n). Once the main window is up, the script plays
// on it; its shots go to SUITE_SCREENSHOT_DIR. When the script ends the program ends with 0; a
// script that fails ends it with 3 after its error on standard error. SUITE_SCRIPT_TIME_LIMIT
// gives the script's time limit in seconds (120 unless said). A test that wants a screen of a
// given size starts the program with QT_QPA_PLATFORM=offscreen:configfile=<json> naming one.
#include <platform/ui/types.h>

namespace platform::ui {

// When SUITE_INPUT_SCRIPT is set: installs the scripted UI service and answers true. Call it
// before the program's start-up can ask anything.
bool prepare_script_run();

// Plays the script on `main_window` once the event loop runs. Does nothing unless
// prepare_script_run answered true.
void start_script_run(HWND main_window);

}  // namespace platform::ui
