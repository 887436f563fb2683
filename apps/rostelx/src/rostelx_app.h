#pragma once
// CRostelXApp: the item-master editor's application object: start-up (splash, OLE, the profile
// and its page addresses, the document template, the main frame, the command line) and exit.
#include <platform/frame/app.h>

#include <memory>
#include <string>
#include <vector>

#include "splash.h"

namespace platform::frame {
class FrameWindow;
class MultiDocTemplate;
}

namespace rostelx {

class CRostelXApp : public platform::frame::Application {
public:
    // The addresses the program's pages and help commands use, read from the profile's
    // "Skyloom" section at start-up.
    struct WebPages {
        std::u16string StartPage;
        std::u16string VersionPage;
        std::u16string ManualPage;
        std::u16string TechSite;
        std::u16string ServiceSite;
        std::u16string FAQSite;
        std::u16string JsonSpecPage;
        std::u16string TestPage;
        std::u16string CompanySite;
    };

    explicit CRostelXApp(std::vector<std::u16string> args = {});
    ~CRostelXApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    void LoadWebPages();

    // The document template: one document and one document window per item master.
    static std::unique_ptr<platform::frame::MultiDocTemplate> CreateDocTemplate();

    platform::frame::MultiDocTemplate* m_pDocTemplate = nullptr;
    WebPages m_pages;
    // The splash window while it is up (the first document window's web view closes it).
    HWND SplashWindow() const { return splash_.hwnd(); }

private:
    std::vector<std::u16string> args_;
    apps_common::CSplash splash_;
    std::unique_ptr<platform::frame::FrameWindow> main_frame_;
    bool ole_initialized_ = false;
};

CRostelXApp* theApp();

}  // namespace rostelx
