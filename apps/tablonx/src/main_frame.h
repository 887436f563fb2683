#pragma once
// CMainFrame: the form editor's main window: the form windows in tabs, a command bar with the
// commands of the program, the document and the view (its design category shown while draw
// objects are selected), a status bar with the zoom, and the library, property and print panes. It binds the panes to the form view control of the active
// form window, keeps the form defaults (the paper size of new forms, the display settings the
// form views start from) and the printer service of the printer set-up.
#include <platform/com/com_ptr.h>
#include <platform/com/connection.h>
#include <platform/frame/command_bar.h>
#include <platform/frame/property_grid.h>
#include <platform/frame/mdi.h>
#include <platform/frame/status_bar.h>

#include <memory>
#include <presetta/ispooleryservice.h>
#include <string>
#include <vector>
#include <tablonpane/itablonview.h>
#include <tablonpreset/itablonsystem.h>

#include "frame_layout.h"
#include "frame_panes.h"

namespace tablonx {

class CTablonXDoc;
class CTablonXView;

class CMainFrame : public platform::frame::MDIFrameWindow {
public:
    CMainFrame();
    ~CMainFrame() override;

    int OnCreate() override;
    void OnDestroy() override;
    void RecalcLayout() override;
    // The frame's update of its bars, then the idle step.
    void OnIdleUpdateCmdUI() override;

    // Makes the form defaults object anew and loads it from the user's defaults (File > New).
    void RenewDefaults();
    // The status bar's message pane.
    void SetStatusText(std::u16string_view text);
    // The printer service's set-up dialog for the active form's printer (or the frame's own).
    void OnFilePrintSetup();

    CTablonXDoc* ActiveDocument() const;
    CTablonXView* ActiveView() const;
    // The form view control of the active form window (lent; null without one).
    ITablonView* ActiveControl() const;

    // Binds the property pane, its change sink, the form window's multi-selection record and
    // the print panel to a form view control; null unbinds them.
    void AttachView(IUnknown* control, apps_common::CMultiSelDrawObj* record = nullptr);
    // The grid boxes (horizontal: 33056, vertical: 33058) of the command bar: a value is selected
    // as its decimal text; reading answers the text as a number (0 for none or without the box).
    void SelectGridCombo(bool horizontal, SHORT value);
    SHORT ReadGridCombo(bool horizontal) const;
    // The active control's grid sizes shown in the boxes.
    void SyncGridCombos();
    // The idle step: the design category shown exactly while something is selected (and brought
    // forward for a new selection unless the bar is collapsed), its controls, the property pane
    // and the status bar brought up to date.
    void OnIdleUpdate();

    // ---- command bar ----
    // The application menu, the quick commands, the categories ホーム, 用紙/表示 and ヘルプ and the
    // design category (context 1, hidden until something is selected).
    void BuildRibbon();
    void BuildDesignCategory();
    // The three colour lists of the colour buttons (theme, shades, standard), their names
    // registered for every palette.
    void CreateDocumentColors();
    // The colour of the first colour button with the id; (COLORREF)-1 when it has none chosen or
    // no element has the id.
    COLORREF GetRibbonColor(UINT id) const;
    // Adds the font-name box's fonts to a property row's options (each once); without the box
    // (its category hidden) nothing.
    void FillFontNameOptions(platform::frame::PropertyGridProperty* prop) const;
    // The design controls follow the selection: colours, line lists, font boxes.
    void UpdateRibbonFromSelection();
    // Before a gallery opens: the text position, the paper size and the orientation of the
    // active form are preselected.
    void OnBeforeShowRibbonItemMenu(UINT id);
    // The panel chooser of the command bar, its choice kept in the profile.
    void OnRibbonCustomize();
    // The active control's form document's selection record (null without one).
    apps_common::CMultiSelDrawObj* SelectionRecord() const;
    // The design controls read the selection again at the next idle step (after an edit that
    // sent no command, say).
    void MarkRibbonStale()
    {
        m_bRibbonStale = true;
        ++m_nChanges;
    }
    // Counts the changes that may touch the selection's state (selection, edits, commands): a
    // state read from the selection holds while the count stays.
    unsigned change_count() const { return m_nChanges; }
    bool ribbon_stale() const { return m_bRibbonStale; }
    // Every command routed here leaves the design controls to be read again.
    BOOL OnCmdMsg(UINT id, platform::frame::CommandCode code, platform::frame::CommandUI* ui) override;

    // The change sink advised on the bound form: a selection change, an undo or a move of its
    // objects leaves the design controls to be read again.
    class XFormChangeSink final : public IPropertyNotifySink {
    public:
        explicit XFormChangeSink(CMainFrame& frame) : frame_(frame) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
        ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
        ULONG STDMETHODCALLTYPE Release() override { return 1; }
        HRESULT STDMETHODCALLTYPE OnChanged(DISPID) override
        {
            frame_.MarkRibbonStale();
            return S_OK;
        }
        HRESULT STDMETHODCALLTYPE OnRequestEdit(DISPID) override { return S_FALSE; }

    private:
        CMainFrame& frame_;
    };

    // ---- commands (public for the tests) ----
    void OnZoomSlider();
    void OnZoomPane();
    void OnTogglePane(UINT id);
    void OnShowLibraryPane();
    void OnShowPrintPane();
    void OnViewPanes();
    void OnFormOptions();
    void OnApplicationLook(UINT id);
    void OnGridSize(bool horizontal);
    // The library pane lists its folder again (after a save).
    void RelistLibrary();
    // Places the message pane over the width the zoom elements leave free.
    void LayoutStatusBar();
    // The pane a pane command names (null for another id).
    platform::frame::DockingPane* PaneOf(UINT id);
    int app_look() const { return m_nAppLook; }

    platform::ComPtr<ITablonSystem> m_pSystem;
    platform::frame::CommandBar m_wndRibbonBar;
    // The command bar's application menu (the file commands).
    HMENU m_hAppMenu = nullptr;
    platform::frame::StatusBar m_wndStatusBar;
    std::vector<platform::frame::NamedColor> m_lstMainColors;
    std::vector<platform::frame::NamedColor> m_lstAdditionalColors;
    std::vector<platform::frame::NamedColor> m_lstStandardColors;
    CFileView m_wndFileView;
    CPropertiesWnd m_wndProperties;
    CClassView m_wndClassView;

private:
    int m_nAppLook = 215;
    platform::ComPtr<ISpooleryService> m_pPrinterService;
    std::unique_ptr<apps_common::ResizeHook> m_sizeHook;
    // The selection's design controls are to be read again at the next idle step.
    bool m_bRibbonStale = true;
    unsigned m_nChanges = 0;
    XFormChangeSink m_xFormChangeSink{*this};
    platform::ComPtr<IConnectionPoint> m_pFormPoint;
    DWORD m_dwFormCookie = 0;
    void advise_form(ITablonView* control);
    // The category in front when a new selection brought the design category forward.
    platform::frame::CommandCategory* m_pCategoryBeforeDesign = nullptr;
    // The image strips the bar's lists draw from (destroyed with the frame).
    std::vector<HIMAGELIST> m_strips;
    HIMAGELIST keep_strip(HIMAGELIST strip);
    void load_accelerators();
    void add_frame_commands();
    bool create_panes();
    void show_pane(platform::frame::DockingPane& pane, bool show);
};

// The program's main frame (null before it exists and after it is gone).
CMainFrame* MainFrame();

}  // namespace tablonx
