#pragma once
// The editors' shared start: the browser engine hears the program's scheme, the Qt application is
// made, the command line is read against the start folder, a new user gets the shipped defaults,
// a scripted run is prepared, and the program's application object runs its start-up, the event
// loop and its shut-down. Each program's main names only what sets it apart.
#include <platform/frame/app.h>
#include <platform/frame/frame_window.h>

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace apps_common {

class CSplash;

struct ProgramStart {
    // The scheme of the program's own pages ("velta", "rostel"); empty for a program that shows
    // no web pages, which then leaves the browser engine's settings alone.
    std::u16string_view web_scheme;
    // Answers the scheme's pages; called once the Qt application exists. May be empty.
    std::function<void()> install_web_scheme;
    QString application_name;
    // The desktop entry the window system groups the program's windows by; empty: Qt's own.
    QString desktop_file_name;
    // Makes the program's application object from the command line after the program's name.
    std::function<std::unique_ptr<platform::frame::Application>(std::vector<std::u16string>)> make_app;
};

// Declares the program's scheme to the browser engine and to the browser control, and lets the
// engine share its drawing contexts. Must run before the Qt application object is made.
void DeclareProgramScheme(std::u16string_view scheme);

// The editors' use of the heap: freed large blocks are kept for the next ones instead of being
// handed back to the system at once. RunProgram sets it first; a benchmark of an editor's paths
// sets it too, so that it measures them as the program runs them. Tunings given in the
// environment (GLIBC_TUNABLES) are left as they are.
void SetProgramMemoryPolicy();

// A name on the command line is the file system's bytes: an argument with bytes of no UTF-8
// text (which Qt's reading replaces) is taken byte for byte (platform::storage::path_to_utf16)
// and made absolute against the start folder, in place of args[i - 1].
void TakeArgumentBytes(int argc, char** argv, std::vector<std::u16string>& args);

// Runs the program: the exit code of its event loop, 1 when its start-up failed.
int RunProgram(int argc, char** argv, const ProgramStart& start);

// The splash of a start: the picture of the program called `name` (`caption` below it) with the
// build label and the build number from the version block (`when_unknown` without one), shown at
// once. Answers the build number shown.
std::u16string ShowStartSplash(CSplash& splash, std::u16string_view build_label, std::u16string_view when_unknown,
                               std::u16string_view name, std::u16string_view caption);

// OLE for the program, then its profile under the company's key with a list of ten recent files.
// False when OLE cannot start: nothing else is done and the caller tells the user.
// `ole_initialized` says whether EndOle has OLE to end.
bool StartOleAndProfile(platform::frame::Application& app, std::u16string_view company, bool& ole_initialized);
void EndOle(bool& ole_initialized);

// Loads `frame` as the program's main window, kept by `owner`, with files dropped on it taken as
// opened; false (and the splash gone) when it cannot be made.
template <class Frame, class Owner>
bool LoadMainFrame(platform::frame::Application& app, std::unique_ptr<Frame> frame, std::unique_ptr<Owner>& owner,
                   CSplash& splash);

}  // namespace apps_common

#include "splash.h"

template <class Frame, class Owner>
bool apps_common::LoadMainFrame(platform::frame::Application& app, std::unique_ptr<Frame> frame,
                                std::unique_ptr<Owner>& owner, CSplash& splash)
{
    if (!frame->LoadFrame()) {
        splash.Hide();
        return false;
    }
    app.m_pMainWnd = frame.get();
    owner = std::move(frame);
    app.m_pMainWnd->DragAcceptFiles();
    return true;
}
