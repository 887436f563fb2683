#pragma once
// The first start of a new user: the defaults file is a copy of the shipped one, kept beside the
// user's registry store, and the calendar display's registry values are present, so that a new
// user can load the defaults and create a project without a message. Each program runs the step
// at start-up; it changes nothing for a user who has defaults already.
#include <platform/com/hresult.h>

#include <filesystem>

namespace common {

// The shipped defaults file: below $VELTA_DATA_DIR when set, else in the installed data folder
// beside the module, else in the source tree's data folder.
std::filesystem::path ShippedDefaultsFile();

// When HKEY_CURRENT_USER\Software\QUELLARCorp\Velta-X\Default has no "XmlFile": copies `shipped`
// into the folder of the user registry store as "defaults.xml" (an existing file there is kept,
// never overwritten), names it in "XmlFile" and writes the calendar display's missing values
// under ...\Velta-X\QCal. A registered "XmlFile" is left alone, even when its file is missing.
// S_OK when the defaults are ready or were left alone; the copy's or the registry's failure
// otherwise (then "XmlFile" is not written).
HRESULT PrepareUserDefaults(const std::filesystem::path& shipped = ShippedDefaultsFile());

}  // namespace common
