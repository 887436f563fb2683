#pragma once
// The editor's process-wide objects: the system defaults object and the draw helper kept for the
// life of the program, the printer service of the print-form pane, the lock that keeps whole
// operations from running inside one another, the start-up flag, the web addresses of the
// profile and the clipboard formats.
#include <platform/com/com_ptr.h>
#include <platform/com/unknown.h>
#include <platform/ui/types.h>

#include "program_lock.h"

#include <string>

struct IVeltaSystem;
struct IVeltaDrawHelper;

namespace veltax {

// The system defaults object; null before start-up made it or when it could not be created.
extern platform::ComPtr<IVeltaSystem> theSystem;
// The draw helper; the program calls nothing on it, holding it keeps the library loaded.
extern platform::ComPtr<IVeltaDrawHelper> theDrawHelper;
// The printer service of the print-form pane (its face is the service's own); may be null.
extern platform::ComPtr<IUnknown> thePrinterService;

// 1 while the program starts: a new document then gets no project and the new-document path
// shows no caption-bar texts. Cleared once the main window shows (or earlier for the
// new-project dialog).
extern int g_bStartup;

// The web addresses of the profile (section "Skyloom") and the other folders it names.
struct WebAddresses {
    std::u16string StartPage;
    std::u16string VersionPage;
    std::u16string ManualPage;
    std::u16string TechSite;
    std::u16string FAQSite;
    std::u16string JsonSpecPage;
    std::u16string CompanySite;
    std::u16string MakerSite;  // the web pane's address box offers it when set
    std::u16string Video;
};
extern WebAddresses g_webAddresses;
// The folder page's starting folder when no recent file gives one (may be empty).
extern std::u16string g_strHolidayDirectory;
// The help file (a PDF opened through the desktop).
extern std::u16string g_strHelpFile;

// The clipboard formats of a project and of a print form (registered before start-up).
extern unsigned short g_cfVeltaX;
extern unsigned short g_cfTablon;
// The "Csv" format (registered at start-up).
extern unsigned short g_cfCsv;
// Registers the project and print-form formats; called before start-up, once is enough.
void RegisterClipboardFormats();
// The registered message the main window gets after a change of the project's layers; 0 until
// RegisterProgramMessages ran (once, beside the clipboard formats).
extern UINT QFX_WM_ON_DOCUMENT_UPDATE;
void RegisterProgramMessages();

}  // namespace veltax
