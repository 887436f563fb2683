// The item-master editor's document (see rostelx_doc.h): life cycle, the .itm record, JSON and
// the item commands.
#include "rostelx_doc.h"

#include <common/archived_storage.h>
#include <common/json_face.h>
#include <platform/archive/archive.h>
#include <platform/com/memory.h>
#include <platform/com/runtime.h>
#include <platform/frame/app.h>
#include <platform/frame/frame_window.h>
#include <platform/frame/view.h>
#include <platform/storage/storage.h>
#include <platform/text/convert.h>
#include <platform/ui/service.h>

#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <vector>

#include <revertix/revertix.h>
#include <rostelstore/ids.h>
#include <rostelstore/item_file.h>

#include "file_access.h"
#include "rostelx_frame_hooks.h"
#include "rostelx_ids.h"
#include "rostelx_strings.h"

namespace rostelx {

using platform::ComPtr;

namespace {

// The object behind an interface, compared by identity.
bool same_object(IUnknown* a, IUnknown* b)
{
    if (!a || !b) return false;
    ComPtr<IUnknown> ua, ub;
    a->QueryInterface(IID_IUnknown, ua.put_void());
    b->QueryInterface(IID_IUnknown, ub.put_void());
    return ua && ua.get() == ub.get();
}

ComPtr<IRostel> as_item(IUnknown* unknown)
{
    ComPtr<IRostel> item;
    if (unknown) unknown->QueryInterface(IID_IRostel, item.put_void());
    return item;
}

ComPtr<IQCmdProc> command_processor(IRostelDocument* items)
{
    ComPtr<IQCmdProc> engine;
    if (items) items->QueryInterface(IID_IQCmdProc, engine.put_void());
    return engine;
}

// The history starts from what is shown, with nothing before it: the item document may have
// recorded its load already, which would leave an undo step that changes nothing.
void start_history(IRostelDocument* items)
{
    if (ComPtr<IQCmdProc> engine = command_processor(items)) {
        engine->ClearCommands();
        engine->FullCommit();
    }
}

// The item document's JSON text: what an undo step restores, and so what tells whether the
// items are as they were saved (none when the document answers none).
std::optional<std::u16string> json_text(IRostelDocument* items)
{
    ComPtr<IQJson> json;
    if (!items || FAILED(items->QueryInterface(IID_IQJson, json.put_void())) || !json) return std::nullopt;
    platform::Bstr text;
    if (json->GetJson(text.put()) != S_OK) return std::nullopt;
    return text.str();
}

// Where an item sits: its index among its siblings at each level, from below the root down.
std::vector<SHORT> place_of(IRostel* item)
{
    std::vector<SHORT> place;
    ComPtr<IRostel> at(item);
    for (int depth = 0; at && depth < 100000; ++depth) {
        ComPtr<IUnknown> parent;
        if (FAILED(at->get_Parent(parent.put())) || !parent) break;
        SHORT index = 0, count = 0;
        if (at->GetSelfPosition(&index, &count) != S_OK) return {};
        place.push_back(index);
        at = as_item(parent.get());
    }
    std::reverse(place.begin(), place.end());
    return place;
}

// The item at `place`, or the deepest item on the way there that is still in the tree.
ComPtr<IUnknown> item_at(IRostelDocument* items, const std::vector<SHORT>& place)
{
    ComPtr<IUnknown> at;
    if (!items || FAILED(items->get_Root(at.put())) || !at) return {};
    for (SHORT index : place) {
        ComPtr<IRostel> node = as_item(at.get());
        ComPtr<IUnknown> child;
        if (!node || node->FindIndex(index, child.put()) != S_OK || !child) break;
        at = std::move(child);
    }
    return at;
}

HWND main_hwnd()
{
    auto* app = platform::frame::Application::current();
    return app && app->m_pMainWnd ? app->m_pMainWnd->hwnd() : nullptr;
}

}  // namespace

CRostelXDoc::CRostelXDoc()
{
    add_item_commands();
}

CRostelXDoc::~CRostelXDoc()
{
    release_item_document();
}

ComPtr<IRostelDocument> CRostelXDoc::create_item_document()
{
    ComPtr<IRostelDocument> items;
    if (FAILED(CoCreateInstance(CLSID_RostelDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IRostelDocument,
                                items.put_void())) ||
        !items)
        return {};
    items->Init(0);
    return items;
}

void CRostelXDoc::release_item_document()
{
    saved_json_.reset();
    if (!m_pItemDocument) return;
    ComPtr<IRostelDocument> items = std::move(m_pItemDocument);
    items->RequestNotify(nullptr, static_cast<ULONG>(-2), nullptr);
    items->Init(1);
}

// ---- life cycle ----

void CRostelXDoc::DeleteContents()
{
    release_item_document();
    // An open reads its own item document in a moment: none is made just to be let go.
    if (!opening_) m_pItemDocument = create_item_document();
    Document::DeleteContents();
}

BOOL CRostelXDoc::OnNewDocument()
{
    if (!Document::OnNewDocument()) return FALSE;
    start_history(m_pItemDocument.get());
    note_saved_state();
    return TRUE;
}

BOOL CRostelXDoc::OnOpenDocument(LPCWSTR path)
{
    opening_ = true;
    history_started_ = false;
    const BOOL opened = Document::OnOpenDocument(path);
    opening_ = false;
    // A failed open leaves an empty item document, as a new document has.
    if (!opened && !m_pItemDocument) m_pItemDocument = create_item_document();
    // One snapshot per open, whatever came of it. An item document read from the file has
    // started its history from what it read; a second snapshot would be an undo step that
    // changes nothing.
    if (!history_started_) start_history(m_pItemDocument.get());
    if (opened) note_saved_state();
    return opened;
}

void CRostelXDoc::OnCloseDocument()
{
    release_item_document();
    Document::OnCloseDocument();
}

BOOL CRostelXDoc::IsModified()
{
    // A change the page posted is marked here: the item document does not count it as one.
    if (Document::IsModified()) return TRUE;
    if (!m_pItemDocument) return FALSE;
    ComPtr<IPersistStorage> storage;
    if (FAILED(m_pItemDocument->QueryInterface(IID_IPersistStorage, storage.put_void())) || !storage) return FALSE;
    return storage->IsDirty() == S_OK;
}

// ---- the .itm record ----

HRESULT CRostelXDoc::WriteItemImage(platform::Archive& ar, IRostelDocument* itemDocument)
{
    std::vector<std::uint8_t> record;
    const HRESULT hr = rostelstore::ItemFileRecord(itemDocument, record);
    if (FAILED(hr)) return hr;
    ar.write(record.data(), record.size());
    return S_OK;
}

HRESULT CRostelXDoc::ReadItemImage(platform::Archive& ar, ComPtr<IRostelDocument>& itemDocument)
{
    itemDocument.reset();
    std::vector<std::uint8_t> image;
    // A file holds exactly one item document: a record without one is damage (a file zero-filled
    // by a crash reads as a count of 0), never an empty item master a save would make final.
    HRESULT hr = common::ReadWholeArchivedImage(ar, image);
    if (FAILED(hr)) return hr;
    ComPtr<IRostelDocument> loaded;
    if (FAILED(hr = rostelstore::LoadItemImage(image, loaded))) return hr;
    itemDocument = std::move(loaded);
    return S_OK;
}

void CRostelXDoc::Serialize(platform::Archive& ar)
{
    if (ar.is_storing()) {
        // A file without an item document is one no open accepts: nothing is written instead.
        if (!m_pItemDocument) platform::frame::AfxThrowOleException(E_UNEXPECTED);
        if (const HRESULT hr = WriteItemImage(ar, m_pItemDocument.get()); FAILED(hr))
            platform::frame::AfxThrowOleException(hr);
        return;
    }
    release_item_document();
    ComPtr<IRostelDocument> loaded;
    if (HRESULT hr = ReadItemImage(ar, loaded); FAILED(hr)) {
        // Whatever part of the record gave out (its count, its image, the items in it), the
        // user has one fact to act on: this file is no item master that can be read. Only a
        // lack of memory is something else.
        if (hr != E_OUTOFMEMORY && hr != STG_E_INSUFFICIENTMEMORY) hr = STG_E_DOCFILECORRUPT;
        platform::frame::AfxThrowOleException(hr);
    }
    m_pItemDocument = std::move(loaded);
    history_started_ = m_pItemDocument != nullptr;
}

// ---- JSON ----

std::u16string CRostelXDoc::JsonPathOf(std::u16string path)
{
    constexpr std::u16string_view ext = u".json";
    bool ends = path.size() >= ext.size();
    for (std::size_t i = 0; ends && i < ext.size(); ++i) {
        char16_t c = path[path.size() - ext.size() + i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        ends = c == ext[i];
    }
    return ends ? path : path + std::u16string(ext);
}

namespace {

std::u16string ask_json_file(const std::u16string& title, bool save)
{
    platform::ui::FileDialogRequest req;
    req.kind = save ? platform::ui::FileDialogRequest::Kind::save : platform::ui::FileDialogRequest::Kind::open;
    req.owner = main_hwnd();
    req.title = title;
    req.initial = title;
    req.filter = strings::kJsonFilter;
    req.default_ext = u"json";
    const auto chosen = platform::ui::run_file_dialog(req);
    return chosen.empty() ? std::u16string() : chosen.front();
}

}  // namespace

void CRostelXDoc::OnFileSaveJson()
{
    const std::u16string chosen = ask_json_file(GetTitle(), true);
    if (chosen.empty()) return;
    ExportJson(JsonPathOf(chosen));
}

void CRostelXDoc::OnFileOpenJson()
{
    const std::u16string chosen = ask_json_file(GetTitle(), false);
    if (chosen.empty()) return;
    ImportJson(JsonPathOf(chosen));
}

BOOL CRostelXDoc::OnSaveDocument(LPCWSTR path)
{
    if (!Document::OnSaveDocument(path)) return FALSE;
    note_saved_state();
    return TRUE;
}

BOOL CRostelXDoc::DoSave(LPCWSTR path, BOOL replace)
{
    if (path && *path) {
        const apps_common::SaveTarget target = apps_common::CheckSaveTarget(path);
        if (target == apps_common::SaveTarget::cancelled) return FALSE;
        if (target == apps_common::SaveTarget::save_as) path = nullptr;
    }
    return Document::DoSave(path, replace);
}

BOOL CRostelXDoc::ExportJson(const std::u16string& path)
{
    ComPtr<IQJson> json;
    if (m_pItemDocument) m_pItemDocument->QueryInterface(IID_IQJson, json.put_void());
    platform::Bstr text;
    if (!json || FAILED(json->GetJson(text.put()))) {
        ReportSaveLoadException(path.c_str(), E_FAIL, TRUE);
        return FALSE;
    }
    const std::string bytes = platform::utf16_to_utf8(text.view());
    // Written beside and put in place of the target: a failed export leaves the old file.
    if (const HRESULT hr = apps_common::WriteWholeFile(path, bytes, apps_common::kMaxJsonFileBytes); FAILED(hr)) {
        apps_common::ReportFileFailure(*this, path, hr, true, apps_common::kMaxJsonFileBytes);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    RefreshLibraryPane();
    return TRUE;
}

BOOL CRostelXDoc::ImportJson(const std::u16string& path)
{
    std::string bytes;
    if (const HRESULT hr = apps_common::ReadWholeFile(path, apps_common::kMaxJsonFileBytes, bytes); FAILED(hr)) {
        apps_common::ReportFileFailure(*this, path, hr, false, apps_common::kMaxJsonFileBytes);
        return FALSE;
    }
    // The text goes into a new item document: one the text is refused by is dropped, and the
    // held one (with its modified state and history) stays as it was.
    ComPtr<IRostelDocument> fresh = create_item_document();
    ComPtr<IQJson> json;
    if (fresh) fresh->QueryInterface(IID_IQJson, json.put_void());
    const platform::Bstr text(platform::utf8_to_utf16(bytes));
    if (!json || json->SetJson(text.get()) != S_OK) {
        if (fresh) fresh->Init(1);
        AfxMessageBox(strings::kJsonRefused, MB_OK | MB_ICONERROR);
        return FALSE;
    }
    // The items shown make way for the file's: changes not yet saved are offered for saving
    // first, as closing the window would, and a cancel keeps everything as it is.
    if (!SaveModified()) {
        fresh->Init(1);
        return FALSE;
    }
    release_item_document();
    m_pItemDocument = std::move(fresh);
    // Untitled, named after the file: a save asks for a name and never overwrites an .itm file
    // with what came from elsewhere.
    release_file();
    SetPathName(u"", FALSE);
    SetTitle(QFileInfo(QString::fromStdU16String(path)).completeBaseName().toStdU16String());
    SetModifiedFlag(FALSE);
    note_saved_state();
    reattach_views();
    return TRUE;
}

void CRostelXDoc::reattach_views()
{
    for (platform::frame::View* view : views()) view->OnInitialUpdate();
    if (m_pItemDocument) m_pItemDocument->NotifyChanged();
    AttachPropertyPane(this);
}

// ---- items ----

ComPtr<IRostel> CRostelXDoc::CurrentItem() const
{
    if (!m_pItemDocument) return {};
    ComPtr<IUnknown> edit;
    if (FAILED(m_pItemDocument->get_Edit(edit.put()))) return {};
    return as_item(edit.get());
}

std::u16string CRostelXDoc::ToggleLabel() const
{
    ComPtr<IRostel> item = CurrentItem();
    SHORT count = 0;
    if (!item || FAILED(item->get_ChildCount(&count)) || count <= 0) return strings::kToggle;
    LONG shown = 0;
    item->get_ShowChildren(&shown);
    return shown ? strings::kHide : strings::kExpand;
}

void CRostelXDoc::OnUndoRedo(bool redo)
{
    ComPtr<IQCmdProc> engine = command_processor(m_pItemDocument.get());
    if (!engine) return;
    // The step rebuilds the tree from its snapshot, with new items: the current item is found
    // again by its place in the tree.
    const std::vector<SHORT> place = place_of(CurrentItem().get());
    // Every listener lets go of the items the step replaces; the views attach again after.
    m_pItemDocument->RequestNotify(nullptr, static_cast<ULONG>(-2), nullptr);
    if (redo)
        engine->Redo();
    else
        engine->Undo();
    if (ComPtr<IUnknown> item = item_at(m_pItemDocument.get(), place)) m_pItemDocument->put_Edit(item.get());
    mark_clean_when_saved_state();
    ResetActiveViews(this);
}

void CRostelXDoc::note_saved_state()
{
    saved_json_ = json_text(m_pItemDocument.get());
}

void CRostelXDoc::mark_clean_when_saved_state()
{
    if (!saved_json_ || !IsModified()) return;
    if (json_text(m_pItemDocument.get()) != saved_json_) return;
    // The window's own flag marks a change the page posted, which the text holds as well.
    SetModifiedFlag(FALSE);
    // The item document takes back its saved state's flag the one way it has: a save that
    // clears it, here into memory.
    ComPtr<IPersistStreamInit> persist;
    ComPtr<IStream> scratch;
    if (SUCCEEDED(m_pItemDocument->QueryInterface(IID_IPersistStreamInit, persist.put_void())) && persist &&
        SUCCEEDED(platform::create_memory_stream(nullptr, 0, scratch.put())) && scratch)
        persist->Save(scratch.get(), TRUE);
}

void CRostelXDoc::ShowPasteReplaced() const
{
    platform::Bstr name;
    if (ComPtr<IRostel> item = CurrentItem()) item->get_Name(name.put());
    ShowStatusText(strings::PasteReplacedStatus(name.view()));
}

void CRostelXDoc::add_item_commands()
{
    // An item that may be removed: the current one, unless it is the root.
    auto removable = [this] {
        ComPtr<IRostel> item = CurrentItem();
        if (!item) return false;
        ComPtr<IUnknown> root;
        m_pItemDocument->get_Root(root.put());
        return !same_object(item.get(), root.get());
    };
    auto has = [this](HRESULT (STDMETHODCALLTYPE IRostel::*get)(IUnknown**)) {
        ComPtr<IRostel> item = CurrentItem();
        ComPtr<IUnknown> other;
        return item && SUCCEEDED((item.get()->*get)(other.put())) && other;
    };

    // The new item goes under the current one, which stays current: 追加 again adds beside it.
    on_command(ID_ITEM_ADD, [this] {
        if (m_pItemDocument) m_pItemDocument->Add(nullptr, TRUE);
    });
    on_command(ID_ITEM_ADD_SIBLING, [this] {
        if (m_pItemDocument) m_pItemDocument->AddEx(nullptr, FALSE, TRUE, TRUE);
    });
    on_command(ID_ITEM_DELETE, [this, removable] {
        if (m_pItemDocument && removable()) m_pItemDocument->Remove(CurrentItem().get(), TRUE);
    });
    on_update(ID_ITEM_DELETE, [removable](platform::frame::CommandUI& ui) { ui.Enable(removable()); });
    on_command(ID_EDIT_CUT, [this, removable] {
        if (m_pItemDocument && removable()) m_pItemDocument->DoCut();
    });
    on_update(ID_EDIT_CUT, [removable](platform::frame::CommandUI& ui) { ui.Enable(removable()); });
    on_command(ID_EDIT_COPY, [this] {
        if (m_pItemDocument) m_pItemDocument->DoCopy();
    });
    on_command(ID_EDIT_PASTE, [this] {
        if (!m_pItemDocument) return;
        LONG can = 0;
        m_pItemDocument->get_CanPaste(&can);
        // The paste replaces the current item and its branch: the status bar says so.
        if (m_pItemDocument->DoPaste(TRUE) == S_OK && can) ShowPasteReplaced();
    });
    on_update(ID_EDIT_PASTE, [this](platform::frame::CommandUI& ui) {
        LONG can = 0;
        if (m_pItemDocument) m_pItemDocument->get_CanPaste(&can);
        ui.Enable(can != 0);
    });
    // An item view's own paste (its Ctrl+V, its menu) replaced the current item: the status bar
    // says what became of it.
    on_command(ID_ITEM_REPLACED_NOTICE, [this] { ShowPasteReplaced(); });
    // An adding paste says so itself: the text of an earlier paste would tell of a replacement.
    on_command(ID_ITEM_PASTED_NOTICE, [] { ShowStatusText(strings::kPasteAddedStatus); });
    on_command(ID_EDIT_PASTE_ADD, [this] {
        if (!m_pItemDocument) return;
        LONG can = 0;
        m_pItemDocument->get_CanPaste(&can);
        if (m_pItemDocument->DoPaste(FALSE) == S_OK && can) ShowStatusText(strings::kPasteAddedStatus);
    });
    on_command(ID_ITEM_TOGGLE, [this] {
        ComPtr<IRostel> item = CurrentItem();
        if (!item) return;
        LONG shown = 0;
        item->get_ShowChildren(&shown);
        item->put_ShowChildren(shown ? FALSE : TRUE);
        m_pItemDocument->RequestNotify(nullptr, ROSTEL_CHANGED_ITEM, item.get());
    });
    on_update(ID_ITEM_TOGGLE, [this](platform::frame::CommandUI& ui) {
        const std::u16string label = ToggleLabel();
        ui.SetText(label);
        ui.Enable(label != strings::kToggle);
    });
    for (const auto& [id, show] : {std::pair{ID_ITEM_SHOW_ALL, TRUE}, std::pair{ID_ITEM_HIDE_ALL, FALSE}}) {
        const LONG visible = show;
        on_command(id, [this, visible] {
            if (ComPtr<IRostel> item = CurrentItem()) {
                item->SetVisible(visible);
                item->NotifyChanged(ROSTEL_CHANGED_ANY);
            }
        });
    }
    on_command(ID_ITEM_GO, [this] {
        ComPtr<IRostel> item = CurrentItem();
        platform::Bstr url;
        if (item && SUCCEEDED(item->get_URL(url.put())) && !url.empty()) OpenAddress(url.str());
    });
    on_update(ID_ITEM_GO, [this](platform::frame::CommandUI& ui) {
        ComPtr<IRostel> item = CurrentItem();
        platform::Bstr url;
        ui.Enable(item && SUCCEEDED(item->get_URL(url.put())) && !url.empty());
    });
    on_command(ID_ITEM_MOVE_PARENT, [this] {
        if (m_pItemDocument) m_pItemDocument->MoveParent();
    });
    on_update(ID_ITEM_MOVE_PARENT, [has](platform::frame::CommandUI& ui) { ui.Enable(has(&IRostel::get_Parent)); });
    on_command(ID_ITEM_MOVE_CHILD, [this] {
        if (!m_pItemDocument) return;
        // A leaf gets a child first, which becomes current; the status bar says that an item
        // was made, so that a move never adds one unseen.
        if (m_pItemDocument->MoveChild() != S_OK) {
            m_pItemDocument->Add(nullptr, TRUE);
            if (m_pItemDocument->MoveChild() == S_OK) ShowStatusText(strings::kChildAddedStatus);
        }
    });
    on_command(ID_ITEM_MOVE_PREV, [this] {
        if (m_pItemDocument) m_pItemDocument->MovePrev();
    });
    on_update(ID_ITEM_MOVE_PREV, [has](platform::frame::CommandUI& ui) { ui.Enable(has(&IRostel::get_Prev)); });
    on_command(ID_ITEM_MOVE_NEXT, [this] {
        if (m_pItemDocument) m_pItemDocument->MoveNext();
    });
    on_update(ID_ITEM_MOVE_NEXT, [has](platform::frame::CommandUI& ui) { ui.Enable(has(&IRostel::get_Next)); });
    on_command(ID_OLE_INSERT_NEW, [this] {
        if (!m_pItemDocument) return;
        const HRESULT inserted = m_pItemDocument->OleInsertNew(main_hwnd());
        ComPtr<IRostel> item = CurrentItem();
        if (!item) return;
        // The document records the insertion without telling its listeners: the views and the
        // property pane hear of the item's new object here.
        if (inserted == S_OK) item->NotifyChanged(ROSTEL_CHANGED_ITEM);
        item->ObjectActivate(-2, nullptr);
    });
    on_command_range(ID_OLE_VERB_FIRST, ID_OLE_VERB_LAST, [this](UINT) {
        if (ComPtr<IRostel> item = CurrentItem()) item->ObjectActivate(-2, nullptr);
    });
    on_command(ID_EDIT_UNDO, [this] { OnUndoRedo(false); });
    on_update(ID_EDIT_UNDO, [this](platform::frame::CommandUI& ui) {
        LONG can = 0;
        if (ComPtr<IQCmdProc> engine = command_processor(m_pItemDocument.get())) engine->CanUndo(&can);
        ui.Enable(can != 0);
    });
    on_command(ID_EDIT_REDO, [this] { OnUndoRedo(true); });
    on_update(ID_EDIT_REDO, [this](platform::frame::CommandUI& ui) {
        LONG can = 0;
        if (ComPtr<IQCmdProc> engine = command_processor(m_pItemDocument.get())) engine->CanRedo(&can);
        ui.Enable(can != 0);
    });
    on_command(platform::frame::ID_FILE_SAVE_AS, [this] {
        if (DoSave(nullptr)) RefreshLibraryPane();
    });
    on_command(ID_FILE_SAVE_JSON, [this] { OnFileSaveJson(); });
    on_command(ID_FILE_OPEN_JSON, [this] { OnFileOpenJson(); });
}

}  // namespace rostelx
