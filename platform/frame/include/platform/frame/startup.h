#pragma once
// What every program of the suite does first, once its QApplication exists and before anything
// else runs: Qt's own dialogs and buttons speak Japanese like the rest of the interface, and the
// command line's file paths are made absolute against the folder the program was started in, so
// that nothing done later (a view, a dialog) changes what they name.
#include <string>
#include <vector>

namespace platform::frame {

// Loads Qt's Japanese translations (Debian's qt6-translations-l10n) into the application; false
// when they are not installed. Safe to call more than once.
bool load_qt_translations();

// The program's arguments after the program name, each relative file path made absolute against
// the current folder now; options ("-x", "/x") stay as they are.
std::vector<std::u16string> resolved_arguments();

// Both of the above, in this order: the start of every program. Answers the arguments.
std::vector<std::u16string> start_program();

}  // namespace platform::frame
