// The application's library commands (choosing the library folders, showing the library page,
// registering the open project's print form or item master as a library file), the printer
// set-up and the about box.
#include <platform/com/dispatch.h>
#include <platform/com/variant.h>
#include <platform/frame/command.h>
#include <platform/frame/command_bar.h>
#include <platform/frame/document.h>
#include <platform/storage/stream.h>
#include <platform/ui/menu.h>
#include <platform/ui/service.h>

#include <functional>
#include <presetta/ispooleryservice.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/iplanwork.h>

#include "about_dlg.h"
#include "globals.h"
#include "library_commands.h"
#include "library_faces.h"
#include "library_files.h"
#include "library_strings.h"
#include "main_frame.h"
#include "velta_app.h"
#include "velta_doc.h"
#include "velta_ids.h"

namespace veltax {

namespace {

constexpr UINT kLibAppPrintSetup = 57606;
constexpr UINT kLibAppAbout = 57664;

CMainFrame* lib_app_frame(const CVeltaXApp& app)
{
    return dynamic_cast<CMainFrame*>(app.m_pMainWnd);
}

CVeltaXDoc* lib_app_document(const CVeltaXApp& app)
{
    return app.m_pMainWnd ? dynamic_cast<CVeltaXDoc*>(app.m_pMainWnd->GetActiveDocument()) : nullptr;
}

LibraryKind lib_app_kind(BOOL form)
{
    return form ? LibraryKind::Forms : LibraryKind::Items;
}

// The name a library file is proposed under: the document's title without a project file's
// extension.
std::u16string lib_app_proposed_name(const std::u16string& title)
{
    // Plan.veltax has 11 characters and its extension 7, so the first 4 are kept: Plan. The first
    // match returns, so Plan.json.prx loses only .prx and becomes Plan.json.
    for (const char16_t* ext : {u".veltax", u".velta", u".prx", u".json"})
        if (HasExtension(title, ext)) return title.substr(0, title.size() - std::u16string_view(ext).size());
    return title;
}

// A face of the open project's part (its print form or item master); null without one.
platform::ComPtr<IUnknown> lib_app_project_part(REFIID iid)
{
    platform::ComPtr<IUnknown> part;
    // The result of QueryInterface is dropped because part simply stays null: no open project and
    // a project without that part look the same to the caller.
    if (IPlanwork* project = LibraryActiveProject()) project->QueryInterface(iid, part.put_void());
    return part;
}

}  // namespace

// The paper counts only when both sizes were read; a failure of either gives none even if the
// other was already filled in. The callers that need numbers turn none into 0 by 0.
std::optional<SIZE> LibraryFormPaper(IUnknown* form)
{
    platform::ComPtr<ITablonDocument> face;
    SIZE paper{};
    if (!form || FAILED(form->QueryInterface(IID_ITablonDocument, face.put_void())) || !face ||
        FAILED(face->get_PaperWidth(&paper.cx)) || FAILED(face->get_PaperHeight(&paper.cy)))
        return std::nullopt;
    return paper;
}

// Null covers an object that is no print form as well as a form without a meta class.
// ApplyFormLibrary refuses a form on null, while WriteFormLibraryFile goes on without the class
// identifier.
platform::ComPtr<IUnknown> LibraryFormMetaClass(IUnknown* form)
{
    platform::ComPtr<ITablonDocument> face;
    platform::ComPtr<IUnknown> meta;
    if (form && SUCCEEDED(form->QueryInterface(IID_ITablonDocument, face.put_void())) && face)
        face->get_MetaClass(meta.put());
    return meta;
}

// Answers a borrowed pointer: the document keeps the reference, so a caller that needs the project
// for longer than the document holds it must take a reference of its own.
IPlanwork* LibraryActiveProject()
{
    const CVeltaXApp* app = theApp();
    const CVeltaXDoc* doc = app ? lib_app_document(*app) : nullptr;
    return doc ? doc->m_pPlanwork.get() : nullptr;
}

namespace {

// The navigation bar shows the library page with the kind (stored when the page changes to it).
void lib_app_show_page(CVeltaXApp& app, int kind)
{
    CMainFrame* frame = lib_app_frame(app);
    if (!frame || !IsWindow(frame->m_wndNavigationBar.hwnd())) return;
    if (!frame->m_wndNavigationBar.IsVisible()) frame->ShowPaneEx(&frame->m_wndNavigationBar, FALSE);
    frame->m_wndNavigationBar.SetActivePage(1);
    // The kind is set only when it differs, because SetLibraryKind moves the page back to the
    // library folder and the folder the user browsed to would be lost. From kind 1 the form
    // commands switch to kind 0 and store it; a page already at 0 keeps its folder.
    if (frame->m_wndLibView.kind() != kind) frame->m_wndLibView.SetLibraryKind(kind, true);
}

// The folder the library page shows becomes the library folder when the user agrees.
void lib_app_choose_folder(CVeltaXApp& app, BOOL form)
{
    // The page comes first so that the user sees the folder the question is about. If this changes
    // the kind, the page moves to the present library folder, and a Yes then ends in the
    // same-folder message of set_library_folder.
    lib_app_show_page(app, form ? kLibraryKindForms : kLibraryKindItems);
    // A page that shows no folder has none to offer.
    CMainFrame* frame = lib_app_frame(app);
    if (!frame || frame->m_wndLibView.current_folder().empty() ||
        AfxMessageBox(form ? strings::kLibAskFormFolder : strings::kLibAskItemFolder, MB_YESNO) != IDYES)
        return;
    if (app.SetLibraryFolder(form, frame->m_wndLibView.current_folder()))
        AfxMessageBox(form ? strings::kLibFormFolderChanged : strings::kLibItemFolderChanged, MB_OK);
}

// Registers the open project's print form (item master) into its library with `write`; the file
// pages then list their folders again.
void lib_app_register(CVeltaXApp& app, BOOL form, const std::function<HRESULT(IUnknown*, const std::u16string&)>& write)
{
    lib_app_show_page(app, form ? kLibraryKindForms : kLibraryKindItems);
    // A project without that part has nothing to register either.
    const auto part = lib_app_project_part(form ? kLibraryFormDocumentFace : IID_IRostelDocument);
    if (!part) {
        AfxMessageBox(form ? strings::kLibNoForm : strings::kLibNoItems, MB_OK);
        return;
    }
    SystemLibraryFolders store(theSystem.get());
    const CVeltaXDoc* doc = lib_app_document(app);
    const std::u16string title = lib_app_proposed_name(doc ? doc->GetTitle() : std::u16string());
    const HWND owner = app.m_pMainWnd ? app.m_pMainWnd->hwnd() : nullptr;
    // The lambda may capture by reference because register_library_file calls it before returning
    // and does not keep it, and part holds the object while the dialog is open. The pages are
    // listed again only after a file was written, not after a cancel, a declined overwrite or a
    // failed write.
    if (register_library_file(&store, lib_app_kind(form), owner, title,
                              [&](const std::filesystem::path& path) { return write(part.get(), path.u16string()); }))
        if (CMainFrame* frame = lib_app_frame(app)) frame->RefreshFilePages();
}

}  // namespace

// Two identifiers show each library and both lead to one handler; AddLibraryElements puts the _DLG
// ones on the ribbon. ID_LIB_LIBSELECT chooses the print-form folder and is the counterpart of
// ID_LIB_ITEMFOLDER.
void CVeltaXApp::add_library_commands()
{
    on_command(ID_LIB_FORMSELECT_DLG, [this] { OnFormLibrary(); });
    on_command(ID_LIB_FORMSELECT, [this] { OnFormLibrary(); });
    on_command(ID_LIB_LIBSELECT, [this] { OnFormLibraryFolder(); });
    on_command(ID_LIB_FORMREG, [this] { OnRegisterForm(); });
    on_command(ID_LIB_ITEMSELECT_DLG, [this] { OnItemLibrary(); });
    on_command(ID_LIB_ITEMSELECT, [this] { OnItemLibrary(); });
    on_command(ID_LIB_ITEMFOLDER, [this] { OnItemLibraryFolder(); });
    on_command(ID_LIB_ITEMREG, [this] { OnRegisterItems(); });
    on_command(kLibAppPrintSetup, [this] { OnPrinterSetup(); });
    on_command(kLibAppAbout, [this] { OnAppAbout(); });
}

std::u16string CVeltaXApp::GetLibraryFolder(BOOL form)
{
    SystemLibraryFolders store(theSystem.get());
    return library_folder(&store, lib_app_kind(form));
}

BOOL CVeltaXApp::SetLibraryFolder(BOOL form, const std::u16string& folder)
{
    SystemLibraryFolders store(theSystem.get());
    // A null theSystem is passed on as no store, which set_library_folder answers with a message
    // and false.
    return set_library_folder(theSystem ? &store : nullptr, lib_app_kind(form), folder) ? TRUE : FALSE;
}

void CVeltaXApp::ShowFormLibrary()
{
    lib_app_show_page(*this, kLibraryKindForms);
}

void CVeltaXApp::ShowItemLibrary()
{
    lib_app_show_page(*this, kLibraryKindItems);
}

void CVeltaXApp::OnFormLibrary()
{
    ShowFormLibrary();
    if (CMainFrame* frame = lib_app_frame(*this))
        frame->ShowPaneEx(&frame->m_wndFormView, TRUE, strings::kLibAskShowFormPane);
}

void CVeltaXApp::OnItemLibrary()
{
    ShowItemLibrary();
    if (CMainFrame* frame = lib_app_frame(*this); frame && !frame->m_wndSubItemView.IsVisible())
        frame->ShowPaneEx(&frame->m_wndSubItemView, TRUE, strings::kLibAskShowSubItemPane);
}

void CVeltaXApp::OnFormLibraryFolder()
{
    lib_app_choose_folder(*this, TRUE);
}

void CVeltaXApp::OnItemLibraryFolder()
{
    lib_app_choose_folder(*this, FALSE);
}

void CVeltaXApp::OnRegisterForm()
{
    lib_app_register(*this, TRUE,
                     [this](IUnknown* form, const std::u16string& path) { return WriteFormLibraryFile(form, path); });
}

void CVeltaXApp::OnRegisterItems()
{
    lib_app_register(*this, FALSE,
                     [this](IUnknown* items, const std::u16string& path) { return WriteItemLibraryFile(items, path); });
}

HRESULT CVeltaXApp::WriteFormLibraryFile(IUnknown* form, const std::u16string& path)
{
    platform::ComPtr<IPersistStorage> storage;
    if (!form || FAILED(form->QueryInterface(IID_IPersistStorage, storage.put_void())) || !storage) return E_POINTER;
    // The form is saved while no other whole operation runs (its save can pump messages).
    GlobalOperation operation;
    // E_PENDING means that the operation could not be entered and nothing was written. The guard
    // object lives to the end of the function, so it covers the write as well.
    if (!operation.entered()) return E_PENDING;
    // The class identifier is optional: without a meta class, or without its storage face, it
    // stays empty and the form is still written. After a failed GetClassID it is emptied again, so
    // that a partly filled value cannot reach the file.
    CLSID meta_class{};
    if (const auto meta = LibraryFormMetaClass(form)) {
        platform::ComPtr<IPersistStorage> meta_storage;
        if (SUCCEEDED(meta->QueryInterface(IID_IPersistStorage, meta_storage.put_void())) && meta_storage &&
            FAILED(meta_storage->GetClassID(&meta_class)))
            meta_class = CLSID{};
    }
    const SIZE paper = LibraryFormPaper(form).value_or(SIZE{});
    return write_form_library_file(path, paper.cx, paper.cy, &meta_class, storage.get());
}

HRESULT CVeltaXApp::WriteItemLibraryFile(IUnknown* items, const std::u16string& path)
{
    platform::ComPtr<IPersistStorage> storage;
    if (!items || FAILED(items->QueryInterface(IID_IPersistStorage, storage.put_void())) || !storage) return E_POINTER;
    // Held until the item file is written, by the same rule as for forms; a refusal returns before
    // the path is touched.
    GlobalOperation operation;
    if (!operation.entered()) return E_PENDING;
    return write_item_library_file(path, storage.get());
}

void CVeltaXApp::OnPrinterSetup()
{
    // With a CMainFrame the print pane does the job and the service is not used; the code below
    // serves a main window of another class or none.
    if (CMainFrame* frame = lib_app_frame(*this)) {
        frame->ShowPaneEx(&frame->m_wndPrintView, FALSE);
        return;
    }
    // Without the frame's print pane, the printer service of the print-form pane sets up the
    // printer: for the project's paper when it has a print form.
    platform::ComPtr<ISpooleryService> service;
    if (!thePrinterService || FAILED(thePrinterService->QueryInterface(IID_ISpooleryService, service.put_void())) ||
        !service) {
        AfxMessageBox(strings::kLibNoPrinter, MB_OK);
        return;
    }
    if (const auto form = lib_app_project_part(kLibraryFormDocumentFace)) {
        const SIZE paper = LibraryFormPaper(form.get()).value_or(SIZE{});
        // A form whose paper cannot be read still takes this branch, with 0 by 0 and a last
        // argument of 1; the call with three zeros is for no form at all.
        service->DoPrintSetup(paper.cx, paper.cy, 1);
    }
    else
        service->DoPrintSetup(0, 0, 0);
}

void CVeltaXApp::OnAppAbout()
{
    CAboutDlg about(strings::kAboutCaption, strings::kAboutProduct);
    about.DoModal(m_pMainWnd ? m_pMainWnd->hwnd() : nullptr);
}

void CMainFrame::RefreshFilePages()
{
    // The casts give both entries the one type that a braced list in a for loop needs. A page that
    // has no window is passed over.
    for (CFileView* page : {static_cast<CFileView*>(&m_wndFolderView), static_cast<CFileView*>(&m_wndLibView)})
        if (IsWindow(page->hwnd())) page->RefreshList();
}

void CMainFrame::AddLibraryElements()
{
    using platform::frame::ButtonElement;
    // The printer set-up and the about box go before the application menu's last entry.
    InsertMenu(app_menu_, platform::frame::ID_APP_EXIT, MF_BYCOMMAND | MF_STRING, kLibAppPrintSetup,
               strings::kLibPrintSetupMenu);
    // Each insertion lands directly before the exit entry, so the entries appear in the order of
    // the calls: printer set-up, about box, separator, exit.
    InsertMenu(app_menu_, platform::frame::ID_APP_EXIT, MF_BYCOMMAND | MF_STRING, kLibAppAbout, strings::kLibAboutMenu);
    InsertMenu(app_menu_, platform::frame::ID_APP_EXIT, MF_BYCOMMAND | MF_SEPARATOR, 0, nullptr);
    m_wndRibbonBar.SetApplicationMenu(app_menu_, strings::kLibFileMenu);

    struct LibElement {
        UINT id;
        const char16_t* text;
    };
    // Each row must name three elements: the loop below runs over the whole array, and a shorter
    // row would leave a zero-filled element that becomes a button with identifier 0 and no text.
    const struct {
        const char16_t* panel;
        LibElement elements[3];
    } panels[] = {
        {strings::kLibFormCaption,
         {{ID_LIB_FORMSELECT_DLG, strings::kLibFormCaption},
          {ID_LIB_LIBSELECT, strings::kLibFolderCommand},
          {ID_LIB_FORMREG, strings::kLibRegisterCommand}}},
        {strings::kLibItemCaption,
         {{ID_LIB_ITEMSELECT_DLG, strings::kLibItemCaption},
          {ID_LIB_ITEMFOLDER, strings::kLibFolderCommand},
          {ID_LIB_ITEMREG, strings::kLibRegisterCommand}}},
    };
    // Without a category at index 3 no panels are added; the menu entries above are not affected.
    if (platform::frame::CommandCategory* design = m_wndRibbonBar.GetCategory(3))
        for (const auto& p : panels) {
            platform::frame::CommandPanel* panel = design->AddPanel(p.panel);
            for (const LibElement& e : p.elements)
                panel->Add(std::make_unique<ButtonElement>(e.id, e.text));
        }
}

}  // namespace veltax
