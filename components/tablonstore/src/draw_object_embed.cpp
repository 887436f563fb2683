// The draw object as the container of an embedded object: its storage, connecting, inserting
// through the chooser of the suite's classes, creating from data, copying in, activating,
// closing, letting go, the client site and advise sink, and drawing the object.
#include <platform/com/runtime.h>
#include <platform/gdi/api.h>
#include <platform/storage/ole_persist.h>
#include <platform/storage/presentation.h>
#include <platform/ui/insert_object.h>
#include <platform/ui/service.h>

#include <cmath>
#include <string>
#include <sysquote/iqsysobj.h>
#include <tablonstore/itablondocument.h>

#include "draw_object.h"

namespace tablonstore {

namespace {

using platform::ComPtr;

// Host names that InitObject passes to SetHostNames, for the embedded object to show in its own
// window titles.
constexpr char16_t kContainerApp[] = u"Tablonstore.Module";
constexpr char16_t kContainerDocument[] = u"Tablonstore.Document.1";

// The number in the next item moniker's name; it only grows.
std::uint32_t& item_counter()
{
    // One counter serves every draw object in the process, so two item monikers made in one run do
    // not share a name; the first one made ends in 1.
    static std::uint32_t counter = 1;
    return counter;
}

// Computes a * b / c in double, so the product cannot overflow a LONG, and rounds to nearest: 990,
// 1600, 1980 gives 800. A zero divisor gives 0 instead of a division fault.
LONG mul_div(LONG a, LONG b, LONG c)
{
    if (c == 0) return 0;
    return static_cast<LONG>(std::lround(static_cast<double>(a) * b / c));
}

}  // namespace

// Callers may ask repeatedly: an existing storage is kept with its content. The member is only
// replaced once creation has succeeded.
HRESULT CQDrawObj::make_object_storage()
{
    if (object_storage_.storage) return S_OK;
    common::MemoryStorage made;
    if (const HRESULT hr = common::CreateMemoryStorage(made); FAILED(hr)) return hr;
    object_storage_ = std::move(made);
    return S_OK;
}

// The handle is cleared along with the delete because draw_embedded plays whatever presentation_
// still holds.
void CQDrawObj::drop_presentation()
{
    if (presentation_) DeleteEnhMetaFile(presentation_);
    presentation_ = nullptr;
}

// Leaves view_ empty and advise_ at 0 after letting an old object go, which is what makes the next
// InitObject connect the new one. The object storage is not touched; callers that want a fresh one
// replace it themselves.
void CQDrawObj::take_object(ComPtr<IOleObject> made)
{
    // The object held so far was loaded from the same storage: it goes without saving into it.
    if (object_) {
        // Moved out before closing, so that object_ is already empty if the old object calls back:
        // SaveObject then returns at once and writes nothing into the storage the new object uses.
        ComPtr<IOleObject> old = std::move(object_);
        if (view_) {
            view_->SetAdvise(DVASPECT_CONTENT, 0, nullptr);
            view_.reset();
        }
        // The sinks are disconnected before Close, so closing the old object does not reach
        // OnClose and report a change to the form.
        if (advise_) old->Unadvise(advise_);
        advise_ = 0;
        old->Close(OLECLOSE_NOSAVE);
        old->SetClientSite(nullptr);
    }
    drop_presentation();
    object_ = std::move(made);
}

// Connects the held object to this container. A set view_ marks the connection as made, so a
// repeated call skips that part and only hands the form's host over again. An object without a
// view face still gives S_OK and is later drawn as a label.
HRESULT CQDrawObj::InitObject()
{
    if (!object_) return E_FAIL;
    if (!view_) {
        ComPtr<IViewObject2> view;
        if (SUCCEEDED(object_->QueryInterface(IID_IViewObject2, view.put_void())) && view) {
            view_ = view;
            object_->Advise(static_cast<IAdviseSink*>(this), &advise_);
            // ADVF_PRIMEFIRST asks for a first notification without waiting for a change; it
            // arrives through OnViewChange, which marks this draw object dirty.
            view_->SetAdvise(DVASPECT_CONTENT, ADVF_PRIMEFIRST, static_cast<IAdviseSink*>(this));
            object_->SetHostNames(kContainerApp, kContainerDocument);
            // Marks the object as embedded, so links made to it from elsewhere do not keep it
            // running by themselves.
            OleSetContainedObject(object_.get(), TRUE);
        }
    }
    // An object with the IQSysObj face gets its data from the form's host, so it needs that host
    // before draw_embedded asks it to draw.
    ComPtr<IQSysObj> sys;
    if (SUCCEEDED(object_->QueryInterface(IID_IQSysObj, sys.put_void())) && sys) {
        IUnknown* form_host = nullptr;  // borrowed
        if (SUCCEEDED(GetQSysUnknown(&form_host)) && form_host) sys->SetGraphelUnknown(form_host);
    }
    return S_OK;
}

// Lets the user choose a class in the insert dialog, which creates the object directly in
// object_storage_; the storage must therefore exist before the dialog opens. The argument is not
// used. System objects and other kinds are refused.
HRESULT CQDrawObj::CreateOleObject(IUnknown*)
{
    if (type_ != kKindObject || system_) return E_FAIL;
    if (const HRESULT hr = make_object_storage(); FAILED(hr)) return hr;

    // The suite's own document and classes that only wrap other programs' files are not offered;
    // here the file object is the class that wraps a file, and it needs a file the chooser does
    // not ask for.
    std::vector<CLSID> excluded;
    for (const char16_t* prog_id :
         {u"VeltaProj2K7.Document", u"Paint.Picture", u"WordPad.Document.1", u"Package", u"FileObject.FileObject"}) {
        CLSID clsid{};
        // A program that is not registered here has no class id to exclude and is passed over.
        if (SUCCEEDED(CLSIDFromProgID(prog_id, &clsid))) excluded.push_back(clsid);
    }
    char16_t file[260] = {};
    ComPtr<IOleObject> made;
    OLEUIINSERTOBJECTW io{};
    io.cbStruct = sizeof io;
    io.dwFlags =
        IOF_SELECTCREATENEW | IOF_CREATENEWOBJECT | IOF_CREATEFILEOBJECT | IOF_DISABLELINK | IOF_DISABLEDISPLAYASICON;
    io.hWndOwner = GetActiveWindow();
    io.lpszFile = file;
    io.cchFile = 260;
    io.cClsidExclude = static_cast<UINT>(excluded.size());
    io.lpClsidExclude = excluded.empty() ? nullptr : excluded.data();
    io.iid = IID_IOleObject;
    io.oleRender = OLERENDER_DRAW;
    // This object is given as client site during creation, so calls such as SaveObject can arrive
    // before take_object has stored the result.
    io.lpIOleClientSite = static_cast<IOleClientSite*>(this);
    io.lpIStorage = object_storage_.storage.get();
    io.ppvObj = made.put_void();
    if (OleUIInsertObjectW(&io) != OLEUI_OK || !made) {
        made.reset();
        // Cancelled or failed: the storage is asked to drop what was written since its last
        // commit, and object_ stays as it was.
        object_storage_.storage->Revert();
        return E_FAIL;
    }
    take_object(std::move(made));
    InitObject();
    // The frame keeps its top and width, and its height follows the object's own proportions: a
    // width of 600 and an extent of 2000 by 1000 give a height of 300. A zero extent width is left
    // out, since mul_div would return 0 and flatten the frame.
    SIZEL extent{};
    if (view_ && SUCCEEDED(view_->GetExtent(DVASPECT_CONTENT, -1, nullptr, &extent)) && extent.cx != 0)
        position_.bottom = position_.top + mul_div(position_.right - position_.left, extent.cy, extent.cx);
    // The new object is opened in its own window for editing, with the module's view window as
    // parent. Without a view site that has a window it is only placed on the form.
    ComPtr<IOleWindow> window;
    if ((io.dwFlags & IOF_CREATENEWOBJECT) && ModuleViewSite() &&
        SUCCEEDED(ModuleViewSite()->QueryInterface(IID_IOleWindow, window.put_void())) && window) {
        HWND hwnd = nullptr;
        window->GetWindow(&hwnd);
        object_->DoVerb(OLEIVERB_OPEN, nullptr, static_cast<IOleClientSite*>(this), 0, hwnd, &position_);
    }
    return changed();
}

// Creates the object from clipboard or drag data, then places it at 100,100. Failures are shown to
// the user here as well as returned.
HRESULT CQDrawObj::CreateOleObjectFromData(IDataObject* pDataObject)
{
    if (const HRESULT hr = make_object_storage(); FAILED(hr)) return hr;
    ComPtr<IOleObject> made;
    HRESULT hr = OleCreateFromData(pDataObject, IID_IOleObject, OLERENDER_DRAW, nullptr,
                                   static_cast<IOleClientSite*>(this), object_storage_.storage.get(), made.put_void());
    if (FAILED(hr) || !made) {
        AfxMessageBox(u"埋め込みオブジェクトの生成に失敗しました", MB_OK);
        return FAILED(hr) ? hr : E_FAIL;
    }
    take_object(std::move(made));
    if (FAILED(hr = InitObject())) {
        AfxMessageBox(u"埋め込みオブジェクトの初期化に失敗しました", MB_OK);
        return hr;
    }
    if (view_) {
        SIZEL extent{};
        const auto doc = parent_document();
        if (FAILED(view_->GetExtent(DVASPECT_CONTENT, -1, nullptr, &extent))) {
            MessageBox(nullptr,
                       u"描画のためのインターフェースが取得できません\nこの後、描画更新されない可能性があります",
                       u"Velta-X", MB_OK);
            position_ = RECT{100, 100, 600, 600};
        } else if (!doc) {
            position_ = RECT{100, 100, 600, 600};
        } else {
            LONG paper_w = 0, paper_h = 0;
            doc->get_PaperWidth(&paper_w);
            doc->get_PaperHeight(&paper_h);
            // The object may take at most a third of the paper each way; it is shrunk in
            // proportion, never enlarged. On 2970 by 2100 paper the limits are 990 and 700: an
            // extent of 1980 by 1600 becomes 990 by 800, then 866 by 700, giving the frame
            // 100,100,966,800.
            const LONG w = paper_w / 3, h = paper_h / 3;
            LONG cx = extent.cx, cy = extent.cy;
            if (w < cx) {
                cy = mul_div(w, cy, cx);
                cx = w;
            }
            // Tested on the height left by the width step, so the second shrink keeps both limits.
            if (h < cy) {
                cx = mul_div(h, cx, cy);
                cy = h;
            }
            position_ = RECT{100, 100, cx + 100, cy + 100};
        }
    }
    return changed();
}

// Embeds a copy of the given object: it is saved into a new storage and loaded back from there, so
// later edits to newVal do not reach the form.
HRESULT CQDrawObj::put_Object(IUnknown* newVal)
{
    if (type_ != kKindObject || !newVal) return E_INVALIDARG;
    ObjectRelease();
    ComPtr<IOleObject> given;
    if (const HRESULT hr = newVal->QueryInterface(IID_IOleObject, given.put_void()); FAILED(hr)) return hr;
    ComPtr<IPersistStorage> persist;
    if (const HRESULT hr = newVal->QueryInterface(IID_IPersistStorage, persist.put_void()); FAILED(hr)) return hr;
    // A fresh storage: the copy is all it holds.
    take_object({});
    object_storage_ = common::MemoryStorage{};
    HRESULT hr = make_object_storage();
    // FALSE tells the source that this is not the storage it was loaded from, so it writes itself
    // out in full.
    if (SUCCEEDED(hr)) hr = OleSave(persist.get(), object_storage_.storage.get(), FALSE);
    if (SUCCEEDED(hr)) {
        // Ends the no-write state that saving put the source in; null means it goes on with the
        // storage it had.
        persist->SaveCompleted(nullptr);
        hr = object_storage_.storage->Commit(STGC_DEFAULT);
    }
    ComPtr<IOleObject> copy;
    if (SUCCEEDED(hr))
        hr =
            OleLoad(object_storage_.storage.get(), IID_IOleObject, static_cast<IOleClientSite*>(this), copy.put_void());
    if (FAILED(hr)) return hr;
    // A plain assignment is enough, because take_object has already cleared the old object and its
    // view; InitObject then connects the copy.
    object_ = std::move(copy);
    InitObject();
    return changed();
}

// Other kinds give S_FALSE and null. An object kind holding nothing loaded, such as a kept foreign
// storage, gives S_OK and null, so callers must test the pointer too. A loaded object is set
// running before it is handed out.
HRESULT CQDrawObj::get_Object(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (type_ != kKindObject) return S_FALSE;
    if (!object_) return S_OK;
    if (!OleIsRunning(object_.get()))
        if (const HRESULT hr = OleRun(object_.get()); FAILED(hr)) return hr;
    return object_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pVal));
}

// Runs the verb with the site the object itself reports and the frame as its position. The result
// is S_OK whether or not there is an object or the verb succeeds.
HRESULT CQDrawObj::ObjectActivate(SHORT nVerb, HWND hParent)
{
    if (object_) {
        ComPtr<IOleClientSite> site;
        object_->GetClientSite(site.put());
        object_->DoVerb(static_cast<LONG>(nVerb), nullptr, site.get(), 0, hParent, &position_);
    }
    return S_OK;
}

// Only closes the object: object_ and its connections stay, so it can be run again. ObjectRelease
// is the call that lets go of it.
HRESULT CQDrawObj::ObjectClose(DWORD dwCloseOption)
{
    if (type_ != kKindObject) return E_NOTIMPL;
    if (!object_) return E_POINTER;
    return object_->Close(dwCloseOption);
}

// Disconnects, closes with saving, then drops the object. The object storage and the cached
// presentation remain; callers that replace the object clear those themselves.
HRESULT CQDrawObj::ObjectRelease()
{
    if (view_) {
        DWORD aspects = 0, advf = 0;
        ComPtr<IAdviseSink> sink;
        // The aspect and flags are read back so that the sink is removed for the same aspect it
        // was set for.
        view_->GetAdvise(&aspects, &advf, sink.put());
        view_->SetAdvise(aspects, advf, nullptr);
        view_.reset();
    }
    if (object_) {
        // This second reference keeps the object alive through Close and SetClientSite, whatever
        // happens to the member meanwhile.
        ComPtr<IOleObject> object = object_;
        if (advise_) {
            object->Unadvise(advise_);
            advise_ = 0;
        }
        // A dirty object saves itself through SaveObject during this call, so object_ and the
        // client site must still be set here. If closing fails, the user is told and the release
        // goes on.
        if (FAILED(object->Close(OLECLOSE_SAVEIFDIRTY))) AfxMessageBox(u"編集中のオブジェクトは、破棄されます", MB_OK);
        // Only the suite's own in-process objects run here, so nothing is left to wait for.
        object->SetClientSite(nullptr);
        object_.reset();
    }
    // Cleared after Close, because a save during closing runs CloneObject and fills the snapshot
    // again.
    snapshot_ = common::MemoryStorage{};
    foreign_image_.clear();
    font_.reset();
    return S_OK;
}

// Saves this whole draw object through its own IPersistStorage face into a separate storage. The
// former snapshot is replaced only after the commit, so a failure on the way leaves it intact.
HRESULT CQDrawObj::CloneObject()
{
    if (!object_) return E_FAIL;
    common::MemoryStorage made;
    HRESULT hr = common::CreateMemoryStorage(made);
    if (FAILED(hr)) return hr;
    ComPtr<IPersistStorage> self;
    if (FAILED(hr = QueryInterface(IID_IPersistStorage, self.put_void()))) return hr;
    if (FAILED(hr = self->Save(made.storage.get(), FALSE))) return hr;
    self->SaveCompleted(nullptr);
    if (FAILED(hr = made.storage->Commit(STGC_DEFAULT))) return hr;
    snapshot_ = std::move(made);
    return S_OK;
}

HRESULT CQDrawObj::AdoptObjectStorage(IStorage* source)
{
    if (type_ != kKindObject || system_ || !source) return E_INVALIDARG;
    ObjectRelease();
    // ObjectRelease has already let the object go; what this call adds is dropping the cached
    // presentation of the former storage.
    take_object({});
    object_storage_ = common::MemoryStorage{};
    HRESULT hr = make_object_storage();
    // Copies all elements without exclusions, so the object no longer depends on the source
    // afterwards.
    if (SUCCEEDED(hr)) hr = source->CopyTo(0, nullptr, nullptr, object_storage_.storage.get());
    if (SUCCEEDED(hr)) hr = object_storage_.storage->Commit(STGC_DEFAULT);
    if (FAILED(hr)) return hr;
    CLSID clsid{};
    ReadClassStg(object_storage_.storage.get(), &clsid);
    if (platform::ui::IsInsertableClass(clsid)) {
        ComPtr<IOleObject> loaded;
        hr = OleLoad(object_storage_.storage.get(), IID_IOleObject, static_cast<IOleClientSite*>(this),
                     loaded.put_void());
        if (FAILED(hr)) return hr;
        object_ = std::move(loaded);
        InitObject();
        return changed();
    }
    // Another program's object: kept byte for byte and shown by its cached picture.
    if (FAILED(hr = common::StorageImage(object_storage_.bytes.get(), foreign_image_))) return hr;
    CachedPresentation picture;
    // When the storage has no such picture, presentation_ stays null and draw_embedded falls back
    // to the label.
    if (ReadCachedPresentation(object_storage_.storage.get(), PRESENTATION_CF_ENHMETAFILE, &picture) == S_OK)
        presentation_ = SetEnhMetaFileBits(static_cast<UINT>(picture.data.size()), picture.data.data());
    return changed();
}

// Without a view face, it plays the kept presentation or writes a label. Objects with the IQSysObj
// face draw themselves for sys_id_ and their current page; any other object is drawn through
// IViewObject2 in the way the device context's type needs.
void CQDrawObj::draw_embedded(HDC hDC, const RECT& r, bool metafile)
{
    if (!view_) {
        if (presentation_)
            PlayEnhMetaFile(hDC, presentation_, &r);
        else
            DrawLabel(hDC, r, u"オブジェクト", metafile);
        return;
    }
    ComPtr<IQSysObj> sys;
    if (object_ && SUCCEEDED(object_->QueryInterface(IID_IQSysObj, sys.put_void())) && sys) {
        SHORT page = 0;
        sys->GetPage(&page);
        // DrawSystem takes a non-const rectangle, so it gets a copy.
        RECT box = r;
        sys->DrawSystem(sys_id_, hDC, &box, page);
        return;
    }
    // Palettes are not used by the drawing layer: the object draws in its own colours.
    const RECTL bounds{r.left, r.top, r.right, r.bottom};
    const DWORD dc_type = GetObjectType(reinterpret_cast<HGDIOBJ>(hDC));
    LONG paper_w = 2970, paper_h = 2100;  // without a form, the landscape A4 a form starts with
    if (const auto doc = parent_document()) {
        doc->get_PaperWidth(&paper_w);
        doc->get_PaperHeight(&paper_h);
    }
    // Drawing into a metafile needs the window bounds as well as the object's rectangle, since a
    // metafile cannot be asked for them; here they are the paper from the origin.
    const RECTL window{0, 0, paper_w, paper_h};
    if (dc_type == OBJ_ENHMETADC) {
        view_->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, hDC, &bounds, &window, nullptr, 0);
    } else if (dc_type == OBJ_METADC) {
        // For an old-style metafile the object is first recorded into a memory metafile of its
        // own, then played into the target. CloseMetaFile ends the memory context and returns a
        // handle that must be deleted here.
        HDC memory = CreateMetaFileW(nullptr);
        if (!memory) return;
        view_->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, memory, &bounds, &window, nullptr, 0);
        HMETAFILE drawn = CloseMetaFile(memory);
        if (drawn) {
            PlayMetaFile(hDC, drawn);
            DeleteMetaFile(drawn);
        }
    } else {
        view_->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, hDC, &bounds, nullptr, nullptr, 0);
    }
}

// ---- the client site and advise sink ------------------------------------------------------

HRESULT CQDrawObj::SaveObject()
{
    // Called by the embedded object when it wants saving, for instance while ObjectRelease closes
    // it. No object, no storage face or no changes count as success.
    ComPtr<IPersistStorage> persist;
    if (!object_ || FAILED(object_->QueryInterface(IID_IPersistStorage, persist.put_void())) || !persist) return S_OK;
    if (persist->IsDirty() != S_OK) return S_OK;
    CloneObject();
    if (const HRESULT hr = make_object_storage(); FAILED(hr)) return hr;
    const HRESULT hr = OleSave(persist.get(), object_storage_.storage.get(), FALSE);
    if (hr == S_OK) persist->SaveCompleted(nullptr);
    object_storage_.storage->Commit(STGC_DEFAULT);
    if (const auto doc = parent_document()) doc->OnUpdateTablonObject(6, static_cast<IQDrawObj*>(this));
    dirty_ = false;
    return hr;
}

// Returns S_OK even when it makes no moniker; callers judge by *ppmk. It gives one only if the
// view site's object already has a relative moniker of its own.
HRESULT CQDrawObj::relative_moniker(IOleObject* site_object, DWORD dwAssign, IMoniker** ppmk)
{
    *ppmk = nullptr;
    ComPtr<IMoniker> own;
    if (FAILED(site_object->GetMoniker(OLEGETMONIKER_ONLYIFTHERE, OLEWHICHMK_OBJREL, own.put())) || !own) return S_OK;
    if (dwAssign == OLEGETMONIKER_UNASSIGN) {
        moniker_assigned_ = false;
        return S_OK;
    }
    // A caller asking only for an existing moniker gets none until one has been assigned.
    if (dwAssign == OLEGETMONIKER_ONLYIFTHERE && !moniker_assigned_) return S_OK;
    const std::string number = std::to_string(item_counter()++);
    // The digits are plain ASCII, so widening them char by char yields valid UTF-16.
    const std::u16string item = u"Tablonのオブジェクト" + std::u16string(number.begin(), number.end());
    ComPtr<IMoniker> made;
    if (FAILED(CreateItemMoniker(u"\\", item.c_str(), made.put())) || !made) return S_OK;
    // A temporary moniker is handed out without being recorded. The first lasting one sets the
    // flag, is passed to the site's object and marks the draw object dirty.
    if (dwAssign != OLEGETMONIKER_TEMPFORUSER && !moniker_assigned_) {
        moniker_assigned_ = true;
        site_object->SetMoniker(OLEWHICHMK_OBJREL, made.get());
        changed();
    }
    *ppmk = made.detach();
    return S_OK;
}

// The inner calls' results are not checked; success is decided at the end by whether *ppmk was
// filled, which is why it is nulled first.
HRESULT CQDrawObj::GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk)
{
    if (!ppmk) return E_POINTER;
    *ppmk = nullptr;
    IUnknown* view_site = ModuleViewSite();
    if (!view_site) return E_NOINTERFACE;
    ComPtr<IOleObject> site_object;
    if (FAILED(view_site->QueryInterface(IID_IOleObject, site_object.put_void())) || !site_object) return E_FAIL;
    switch (dwWhichMoniker) {
    case OLEWHICHMK_CONTAINER:
        site_object->GetMoniker(dwAssign, OLEWHICHMK_CONTAINER, ppmk);
        break;
    case OLEWHICHMK_OBJREL:
        relative_moniker(site_object.get(), dwAssign, ppmk);
        break;
    case OLEWHICHMK_OBJFULL: {
        ComPtr<IMoniker> container, relative;
        site_object->GetMoniker(dwAssign, OLEWHICHMK_CONTAINER, container.put());
        relative_moniker(site_object.get(), dwAssign, relative.put());
        // The full moniker is container plus relative part. If just one exists it is returned
        // alone, and detach passes its reference to the caller.
        if (container && relative)
            CreateGenericComposite(container.get(), relative.get(), ppmk);
        else
            *ppmk = container ? container.detach() : relative.detach();
        break;
    }
    default:
        break;
    }
    return *ppmk ? S_OK : E_FAIL;
}

// Offers no container to the embedded object, so it cannot reach the form's other elements this
// way.
HRESULT CQDrawObj::GetContainer(IOleContainer** ppContainer)
{
    if (ppContainer) *ppContainer = nullptr;
    return E_NOINTERFACE;
}

// The form is told of every report, but OnClose passes false: closing alone does not make the draw
// object need saving.
void CQDrawObj::object_changed(bool dirty)
{
    if (const auto doc = parent_document()) doc->OnUpdateTablonObject(6, static_cast<IQDrawObj*>(this));
    if (dirty) dirty_ = true;
}

}  // namespace tablonstore
