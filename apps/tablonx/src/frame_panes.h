#pragma once
// The form editor's docking panes and the pane chooser: the library pane (a folder tree over the
// form files of one kind, with the file-kind box), the print pane (the form print panel) and the
// dialog that chooses which panes are shown. The property pane is in property_pane.h.
#include <platform/frame/docking.h>
#include <platform/ui/control_site.h>
#include <platform/ui/dialog.h>

#include <array>
#include <string>
#include <tablonpress/itablonxprintctrl.h>

#include "control_pane.h"
#include "file_view.h"
#include "property_pane.h"
#include "tablon_view_multisel.h"

class QComboBox;
class QLineEdit;
class QIcon;
class QPoint;

namespace tablonx {

// The library file kinds in the order of the kind box (the program's m_nFileVersion).
struct LibraryFileKind {
    const char16_t* extension;
    const char16_t* text;
};
inline constexpr LibraryFileKind kLibraryFileKinds[] = {
    {u".lytx", u"Tablon-X ファイル (*.lytx)"},
    {u".lyt", u"Tablon2007 ファイル (*.lyt)"},
    {u".json", u"Json ファイル (*.json)"},
};
inline constexpr UINT ID_FILE_VERSION_BOX = 33061;

// The small icon of a pane, by the command id that shows it, from the suite's icon set: the
// library pane a folder of forms, the property pane a property list, the print pane a printer.
// Null for another id.
QIcon PaneIcon(UINT pane_id);

// The tree's context menu エクスプローラ (0: a separator). Its commands do nothing in the pane.
struct ExplorerMenuItem {
    UINT id;
    const char16_t* text;
};
inline constexpr ExplorerMenuItem kExplorerMenu[] = {
    {135, u"開く(&O)"},   {136, u"プログラムから開く(&W)"}, {137, u"コンパイル(&C)"}, {0, nullptr},
    {57635, u"切り取り(&T)"}, {57634, u"コピー(&C)"},         {57632, u"削除(&D)"},       {0, nullptr},
    {138, u"プロパティ(&R)..."},
};

// The tree and list of the library pane, with the kind box on its toolbar and, above them, the
// path row: a box that takes a file's or a folder's path (Enter or 開く opens the file, or shows
// the folder) and 参照... for the file dialog, so that a form outside the library folder can be
// opened by its name.
inline constexpr int kLibraryPathBox = 6;
inline constexpr int kLibraryPathOpen = 7;
inline constexpr int kLibraryPathBrowse = 8;

class CLibraryBrowser : public apps_common::CFileView {
public:
    // The path box's text: a folder is selected and listed, a file is opened through the
    // program (which reports a file it cannot open); an empty or unknown path is told.
    void OpenTypedPath();
    // The file dialog over the form files, starting in the library folder; the chosen file opens.
    void BrowseForFile();
    // Puts the focus into the path box with its text selected.
    void FocusPathBox();
    QLineEdit* path_box() const { return path_box_; }

    BOOL Create(HWND parent, UINT id) override;
    // Kinds 0-2 set the list's extension, list the folder again and are kept by the program and
    // in the profile (System/FileVersion); another kind changes nothing.
    void SetFileVersion(int kind);
    // The kind box changed its selection.
    void OnKindChanged();
    int kind() const { return m_nKind; }
    QComboBox* kind_box() const { return kind_box_; }
    // The tree's context menu at a point of its viewport; nothing off the folders.
    void OnTreeContextMenu(const QPoint& at);

protected:
    void BuildToolbar() override;

private:
    QComboBox* kind_box_ = nullptr;
    QLineEdit* path_box_ = nullptr;
};

// The library pane ライブラリ: starts in the library folder of the system defaults (the current
// folder without them).
class CFileView : public platform::frame::DockingPane {
public:
    int OnCreate() override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    // Selects the library folder in the tree and lists it: false (an empty list) when it cannot.
    BOOL SelectFolder(const std::u16string& path);
    // The library folder of the system defaults, else the current folder.
    static std::u16string InitialFolder();

    CLibraryBrowser m_wndBrowser;
    std::u16string m_strLibraryFolder;
};

// The print pane 印刷 ビュー: the form print panel over the pane less one pixel on every side.
// A pane whose panel cannot be made is destroyed; the frame runs without it.
class CClassView : public apps_common::ControlPane {
public:
    ~CClassView() override;
    int OnCreate() override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void OnSize(int cx, int cy) override;
    void OnShowWindow(bool) override {}
    void OnSetFocus() override;

    platform::ui::ControlWindow m_wndControl;
    platform::ComPtr<ITablonXPrintCtrl> m_pPrintCtrl;

protected:
    HRESULT OnDocumentChanged(DISPID) override { return S_FALSE; }

private:
    void release_panel();
};

// The pane chooser ビュー・ペインの表示／非表示.
class CViewSelDlg : public platform::ui::Dialog {
public:
    static constexpr int kProperty = 1007;
    static constexpr int kLibrary = 1008;
    static constexpr int kPrint = 1009;
    CViewSelDlg();

    BOOL m_bProperty = TRUE;
    BOOL m_bLibrary = TRUE;
    BOOL m_bPrint = TRUE;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    void OnCancel() override;

private:
    std::array<BOOL, 3> given_{};
};

}  // namespace tablonx
