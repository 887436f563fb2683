#pragma once
// CTablonXApp: the form editor's application object: start-up (splash, OLE, the profile, the
// library file kind, the document template, the main frame, the command line), the program's
// commands (new, about, printer set-up) and exit.
#include <platform/frame/app.h>

#include <memory>
#include <string>
#include <vector>

#include "splash.h"

namespace tablonx {

class CMainFrame;
class CTablonXDocTemplate;

class CTablonXApp : public platform::frame::Application {
public:
    explicit CTablonXApp(std::vector<std::u16string> args = {});
    ~CTablonXApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    // The defaults are read again and a fresh meta form made before the new form.
    void OnFileNew() override;

    // The library file kind: 0 form files (.lytx), 1 older form files (.lyt), 2 JSON form files.
    int m_nFileVersion = 0;
    // The private clipboard format of form objects.
    UINT m_cfTablon = 0;
    CTablonXDocTemplate* m_pDocTemplate = nullptr;

private:
    std::vector<std::u16string> args_;
    apps_common::CSplash splash_;
    std::unique_ptr<CMainFrame> main_frame_;
    bool ole_initialized_ = false;
};

CTablonXApp* theApp();
// The private clipboard format of form objects ("Tablon.Document.1").
UINT TablonClipboardFormat();

}  // namespace tablonx
