#pragma once
// CMainFrame: the form editor's main window: the form windows in tabs, a menu bar with the
// commands of the program, the document and the view, and a status bar. It keeps the form
// defaults (the paper size of new forms, the display settings the form views start from) and
// the printer service of the printer set-up.
#include <platform/com/com_ptr.h>
#include <platform/frame/mdi.h>
#include <platform/frame/status_bar.h>

#include <presetta/ispooleryservice.h>
#include <string>
#include <tablonpreset/itablonsystem.h>

namespace tablonx {

class CTablonXDoc;
class CTablonXView;

class CMainFrame : public platform::frame::MDIFrameWindow {
public:
    CMainFrame();
    ~CMainFrame() override;

    int OnCreate() override;

    // Makes the form defaults object anew and loads it from the user's defaults (File > New).
    void RenewDefaults();
    // The status bar's message pane.
    void SetStatusText(std::u16string_view text);
    // The printer service's set-up dialog for the active form's printer (or the frame's own).
    void OnFilePrintSetup();

    CTablonXDoc* ActiveDocument() const;
    CTablonXView* ActiveView() const;

    platform::ComPtr<ITablonSystem> m_pSystem;
    platform::frame::StatusBar m_wndStatusBar;

private:
    platform::ComPtr<ISpooleryService> m_pPrinterService;
    void build_menu();
    void load_accelerators();
};

// The program's main frame (null before it exists and after it is gone).
CMainFrame* MainFrame();

}  // namespace tablonx
