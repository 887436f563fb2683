// The editors' shared start (see program_start.h).
#include "program_start.h"

#include <common/first_start.h>
#include <platform/com/runtime.h>
#include <platform/frame/frame_window.h>
#include <platform/frame/startup.h>
#include <platform/storage/safe_save.h>
#include <platform/ui/script_run.h>
#include <platform/version.h>
#include <platform/web/webview2.h>

#include <QApplication>
#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <unistd.h>

#include "about_dlg.h"
#include "splash.h"
#include "webview2_control.h"

namespace apps_common {

void DeclareProgramScheme(std::u16string_view scheme)
{
    platform::web::RegisterWebSchemes({scheme});
    CWebView2Control::SetProgramScheme(scheme);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

// Large blocks stay in the heap once freed. By default every block over 128 KB is mapped
// afresh and unmapped when freed (the bound rising only as such blocks are freed), and the top
// of the heap is handed back past 128 KB free: a program that makes window-sized images
// (surfaces, copies, the screen grab) and multi-megabyte texts (the undo engine's snapshots of a
// large project and their packed copies) over and over then has the kernel zero and fault in
// every page of each one again, which a start and every edit pay in system time. Blocks up to
// 32 MB (the most the allocator takes from its heap; a large project's snapshot can pass 16 MB)
// come from the heap instead, and up to 64 MB free at its top is kept, so that one such block
// freed there is not handed back at once: on a large project that costs about 8 % more resident
// memory after a long edit session, for about a quarter fewer page faults at the start and a
// fifth fewer over the session. Tunings given in the environment are left as they are.
void SetProgramMemoryPolicy()
{
    if (const char* tunables = std::getenv("GLIBC_TUNABLES"); tunables && std::strstr(tunables, "glibc.malloc."))
        return;
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

void TakeArgumentBytes(int argc, char** argv, std::vector<std::u16string>& args)
{
    for (int i = 1; i < argc && static_cast<std::size_t>(i) <= args.size(); ++i) {
        const std::string bytes = argv[i];
        const std::u16string wide = platform::storage::path_to_utf16(bytes);
        // Only an argument with bytes of no UTF-8 text, which Qt's reading replaced.
        if (std::none_of(wide.begin(), wide.end(), [](char16_t c) { return c >= 0xDC80 && c <= 0xDCFF; })) continue;
        if (bytes.starts_with('/')) {
            args[i - 1] = wide;
            continue;
        }
        // Against the start folder, as the other paths are.
        std::string folder(4096, '\0');
        if (!::getcwd(folder.data(), folder.size())) continue;
        folder.resize(std::strlen(folder.c_str()));
        args[i - 1] = platform::storage::path_to_utf16(folder + "/" + (bytes.starts_with("./") ? bytes.substr(2) : bytes));
    }
}

int RunProgram(int argc, char** argv, const ProgramStart& start)
{
    SetProgramMemoryPolicy();
    // The browser engine learns the program's scheme when it loads, before it makes any page.
    if (!start.web_scheme.empty()) DeclareProgramScheme(start.web_scheme);
    QApplication qt(argc, argv);
    if (start.install_web_scheme) start.install_web_scheme();
    // The command line's paths are taken against the start folder before anything else runs, and
    // Qt's dialogs speak Japanese.
    std::vector<std::u16string> args = platform::frame::start_program();
    TakeArgumentBytes(argc, argv, args);
    QApplication::setApplicationName(start.application_name);
    if (!start.desktop_file_name.isEmpty()) QGuiApplication::setDesktopFileName(start.desktop_file_name);
    // A new user gets the shipped defaults before anything loads them.
    common::PrepareUserDefaults();
    // An end-to-end test drives the program by script: nothing may wait for a person.
    const bool scripted = platform::ui::prepare_script_run();

    // The application object goes before the Qt application it runs in.
    const std::unique_ptr<platform::frame::Application> app = start.make_app(std::move(args));
    int code = 0;
    if (!app->InitInstance())
        code = 1;
    else if (app->m_pMainWnd) {
        if (scripted) platform::ui::start_script_run(app->m_pMainWnd->hwnd());
        code = QApplication::exec();
    }
    app->ExitInstance();
    return code;
}

std::u16string ShowStartSplash(CSplash& splash, std::u16string_view build_label, std::u16string_view when_unknown,
                               std::u16string_view name, std::u16string_view caption)
{
    splash.Reset();
    splash.SetBitmap(CreateSplashBitmap(name, caption));
    const platform::ModuleVersion& version = platform::module_version();
    std::u16string build =
        version.has_block && version.file_version ? BuildNumberOf(version.file_version) : std::u16string(when_unknown);
    splash.SetBuildText(std::u16string(build_label) + build);
    splash.Show();
    return build;
}

bool StartOleAndProfile(platform::frame::Application& app, std::u16string_view company, bool& ole_initialized)
{
    if (FAILED(OleInitialize(nullptr))) return false;
    ole_initialized = true;
    app.SetRegistryKey(company);
    app.LoadStdProfileSettings(10);
    return true;
}

void EndOle(bool& ole_initialized)
{
    if (!ole_initialized) return;
    OleUninitialize();
    ole_initialized = false;
}

}  // namespace apps_common
