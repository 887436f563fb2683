// The library page (see lib_view.h).
#include "lib_view.h"

#include <platform/com/runtime.h>
#include <platform/com/variant.h>
#include <platform/storage/stream.h>
#include <platform/ui/service.h>

#include <QComboBox>
#include <QSignalBlocker>
#include <QToolBar>

#include <revertix/revertix.h>
#include <rostelstore/ids.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/iplanwork.h>
#include <schedra/isubitems.h>

#include "doc_undo_step.h"
#include "globals.h"
#include "library_commands.h"
#include "library_faces.h"
#include "library_strings.h"
#include "main_frame.h"
#include "velta_app.h"
#include "velta_view.h"
#include "velta_view_panes.h"

namespace veltax {

namespace {

constexpr int kLibKindCommand = 40147;
constexpr int kLibKindCount = static_cast<int>(std::size(kLibraryPageKinds));

// The kind indexes kLibraryPageKinds, so with its three rows 0, 1 and 2 pass, while 3 and the -1
// of a combo box without a selection do not.
bool lib_kind_valid(int kind)
{
    return kind >= 0 && kind < kLibKindCount;
}

// The kind is used as an index without a test here, so a caller has to check it first. Kinds 0 and
// 1 both lead to the print-form folder, kind 2 to the item folder.
std::u16string lib_folder_of_kind(int kind)
{
    SystemLibraryFolders store(theSystem.get());
    return library_folder(&store, kLibraryPageKinds[kind].forms ? LibraryKind::Forms : LibraryKind::Items);
}

// Null while there is no application, no main window or a main window of another class, since
// dynamic_cast of a null pointer gives null.
CMainFrame* lib_main_frame()
{
    CVeltaXApp* app = theApp();
    return app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
}

// Shows one of the page's messages (a plain box with an OK button) and answers false.
bool lib_refuse(const char16_t* text)
{
    AfxMessageBox(text, MB_OK);
    return false;
}

// A library document made by class identifier and loaded from the file; the step that failed
// is shown (#1 made, #2 file face, #3 loaded).
platform::ComPtr<IUnknown> lib_load_document(REFCLSID clsid, REFIID iid, const std::u16string& path)
{
    platform::ComPtr<IUnknown> document;
    // lib_refuse shows the message and the comma then makes the result null, so a caller that gets
    // null need not report again. An early return releases what was made so far.
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, document.put_void())) || !document)
        return lib_refuse(strings::kLibReadFailed1), nullptr;
    platform::ComPtr<IPersistFile> file;
    if (FAILED(document->QueryInterface(IID_IPersistFile, file.put_void())) || !file)
        return lib_refuse(strings::kLibReadFailed2), nullptr;
    if (FAILED(file->Load(path.c_str(), STGM_READ))) return lib_refuse(strings::kLibReadFailed3), nullptr;
    return document;
}

}  // namespace

CLibView::CLibView()
{
    m_nKind = kLibraryKindForms;
    m_strCurrentFolder = lib_folder_of_kind(m_nKind);
    m_strFilter = kLibraryPageKinds[m_nKind].extension;
}

BOOL CLibView::Create(HWND parent, UINT id)
{
    if (!CFileView::Create(parent, id)) return FALSE;
    const CVeltaXApp* app = theApp();
    // A remembered kind outside the table is refused by SetLibraryKind, so the page then stays
    // with the constructor's kind 0. Passing false keeps the value from being written back to the
    // profile.
    SetLibraryKind(app ? app->m_nLibVersion : kLibraryKindForms, false);
    return TRUE;
}

void CLibView::BuildToolbar()
{
    // The kind box takes the place of the toolbar's kind button.
    toolbar_->setFixedHeight(32);
    toolbar_->addAction(QString::fromUtf16(strings::kLibKindLabel))->setEnabled(false);
    kind_box_ = new QComboBox(toolbar_);
    kind_box_->setObjectName(QString::number(kLibKindCommand));
    kind_box_->setFixedWidth(200);
    for (const LibraryPageKind& k : kLibraryPageKinds)
        kind_box_->addItem(QString::fromUtf16(k.text));
    // The kind the page took at its creation (the remembered one) or chosen since.
    kind_box_->setCurrentIndex(lib_kind_valid(m_nKind) ? m_nKind : kLibraryKindForms);
    toolbar_->addWidget(kind_box_);
    // Connected after the box is filled and set: the first addItem moves an empty box from index
    // -1 to 0, and that signal would reach OnKindChanged and be stored as a choice of the user's.
    QObject::connect(kind_box_, &QComboBox::currentIndexChanged, [this](int) { OnKindChanged(); });
}

void CLibView::OnKindChanged()
{
    if (!kind_box_) {
        AfxMessageBox(kFolderInitFailed, MB_OK);
        return;
    }
    SetLibraryKind(kind_box_->currentIndex(), true);
}

void CLibView::SetLibraryKind(int kind, bool by_user)
{
    if (!lib_kind_valid(kind)) return;
    // The kind is set first because SetFilter takes the folder from it, and SetFilter runs before
    // SelectPath because it puts the new folder into m_strCurrentFolder.
    m_nKind = kind;
    SetFilter(kLibraryPageKinds[kind].extension);
    SelectPath(m_strCurrentFolder);
    if (kind_box_ && kind_box_->currentIndex() != kind) {
        // Without the blocker a change made by code would come back through OnKindChanged with
        // by_user true and overwrite the remembered kind.
        const QSignalBlocker quiet(kind_box_);
        kind_box_->setCurrentIndex(kind);
    }
    if (!by_user) return;
    if (CVeltaXApp* app = theApp()) {
        app->m_nLibVersion = kind;
        app->WriteProfileInt(u"System", u"LibVersion", kind);
    }
}

void CLibView::SetFilter(std::u16string_view filter)
{
    if (!lib_kind_valid(m_nKind)) return;
    m_strCurrentFolder = lib_folder_of_kind(m_nKind);
    CFileView::SetFilter(filter);
}

BOOL CLibView::OpenFile(const std::u16string& path)
{
    // Both print-form kinds, 0 and 1, take the form path, so .lytx and .lyt files are loaded by
    // the same document class.
    const bool applied = m_nKind == kLibraryKindItems ? ApplyItemLibrary(path) : ApplyFormLibrary(path);
    return applied ? TRUE : FALSE;
}

bool CLibView::ApplyFormLibrary(const std::u16string& path)
{
    // The form pane lets go of the project's form first; after a failure it stays detached until
    // the frame attaches its panes again.
    CMainFrame* frame = lib_main_frame();
    const auto panes = PanesOf(frame);
    if (panes) panes->FormViewDetach();
    IPlanwork* project = LibraryActiveProject();
    if (!project) return false;

    const auto form = lib_load_document(kLibraryFormDocumentClass, kLibraryFormDocumentFace, path);
    if (!form) return false;
    // The meta class is tested before the undo step opens, so a form without one, or with one that
    // cannot show a schedule, is refused before the project is changed. schedule_face serves only
    // as that test.
    const auto meta = LibraryFormMetaClass(form.get());
    if (!meta) return lib_refuse(strings::kLibNoMetaClass4);
    platform::ComPtr<IUnknown> schedule_face;
    if (FAILED(meta->QueryInterface(kLibraryScheduleMetaFace, schedule_face.put_void())) || !schedule_face)
        return lib_refuse(strings::kLibNoScheduleForm5);

    // The step lives until the function returns, so the change notice and the pane updates below
    // fall within it.
    DocUndoStep step(project, DocUndoStep::Kind::full);
    if (FAILED(project->put_Form(form.get()))) {
        // The project refused the form and kept its own.
        step.revoke();
        return lib_refuse(strings::kLibReadFailed3);
    }
    if (panes) {
        platform::ComPtr<IUnknown> whole;
        project->QueryInterface(IID_IUnknown, whole.put_void());
        panes->FormViewAttach(whole.get());
    }
    project->NotifyChanged();
    if (panes) panes->PrintPanelRefresh();
    if (auto* view = frame ? dynamic_cast<CVeltaXView*>(frame->GetActiveView()) : nullptr) view->UpdateLayerTabs();
    return true;
}

bool CLibView::ApplyItemLibrary(const std::u16string& path)
{
    IPlanwork* project = LibraryActiveProject();
    if (!project) return false;
    const auto items = lib_load_document(CLSID_RostelDocument, IID_IRostelDocument, path);
    if (!items) return false;
    // The list gets the document's IUnknown identity, with a reference of its own that detach
    // hands over below.
    platform::ComPtr<IUnknown> item_unknown;
    if (FAILED(items->QueryInterface(IID_IUnknown, item_unknown.put_void())) || !item_unknown)
        return lib_refuse(strings::kLibReadFailed4);
    {
        // The inner block ends the undo step before RequestNotify is called.
        DocUndoStep step(project, DocUndoStep::Kind::full);
        platform::ComPtr<ISubItems> masters;
        if (SUCCEEDED(project->QueryInterface(IID_ISubItems, masters.put_void())) && masters) {
            // The list takes over the reference it is handed.
            VARIANT item;
            VariantInit(&item);
            item.vt = VT_UNKNOWN;
            item.punkVal = item_unknown.detach();
            // A refused Add leaves the reference with this function, so it is released here; after
            // a success a release would be one too many.
            if (FAILED(masters->Add(item))) item.punkVal->Release();
        }
    }
    project->RequestNotify(nullptr, 5);
    return true;
}

}  // namespace veltax
