// The editor's process-wide objects (see globals.h).
#include "globals.h"

#include <platform/ui/clipboard.h>
#include <platform/ui/window.h>

#include <penline/iveltadrawhelper.h>
#include <presetta/iveltasystem.h>

#include "velta_strings.h"

namespace veltax {

// Objects in one source file are destroyed in reverse order of definition, so at exit this pointer
// goes after the two below it.
platform::ComPtr<IVeltaSystem> theSystem;
platform::ComPtr<IVeltaDrawHelper> theDrawHelper;
platform::ComPtr<IUnknown> thePrinterService;
int g_bStartup = 1;
WebAddresses g_webAddresses;
std::u16string g_strHolidayDirectory;
std::u16string g_strHelpFile;
unsigned short g_cfVeltaX = 0;
unsigned short g_cfTablon = 0;
unsigned short g_cfCsv = 0;
UINT QFX_WM_ON_DOCUMENT_UPDATE = 0;

void RegisterClipboardFormats()
{
    // Zero means not yet registered, so a repeated call keeps the number, and a failed one is
    // tried again. g_cfCsv isn't set here.
    if (!g_cfVeltaX) g_cfVeltaX = static_cast<unsigned short>(RegisterClipboardFormat(strings::kNativeClipboardFormat));
    if (!g_cfTablon) g_cfTablon = static_cast<unsigned short>(RegisterClipboardFormat(strings::kFormClipboardFormat));
}

void RegisterProgramMessages()
{
    // The number is known only at run time, so handlers must compare against the variable; it
    // can't be a case label.
    if (!QFX_WM_ON_DOCUMENT_UPDATE) QFX_WM_ON_DOCUMENT_UPDATE = RegisterWindowMessage(strings::kDocumentUpdateMessage);
}

}  // namespace veltax
