/*
 * Holds an OLE object together with the in-memory compound file that backs it, and moves both
 * through assignment, insertion, records, JSON and monikers. An object arrives by put, create or
 * adopt: the first two have the new object ready before letting the old one go, while adopt
 * releases first and may end with none. None of the three connects the sinks; init does so
 * afterwards, and release undoes it. On the way out, write_block brings the storage up to date and
 * emits its image, which json_image reuses; read_block and adopt_json lead back to adopt.
 */
#include "embedded_object.h"

#include <common/base64.h>
#include <common/stream_io.h>
#include <common/stream_room.h>
#include <platform/storage/ole_persist.h>

#include <algorithm>
#include <fileobject/insert_file.h>
#include <glossar/ids.h>
#include <iterator>
#include <revertix/revertix.h>
#include <schedra/iprojlayer.h>

#include "com_clone.h"

namespace schedra {

using platform::ComPtr;

namespace {

// The classes a record may name for its object: only the suite's file objects and resource
// lists are created from it, so Insert Object offers no other.
constexpr CLSID kCarriedClasses[] = {CLSID_FileObject, CLSID_RDOMCtl, CLSID_RDOM};

// Serves as the class filter for InsertObject in create. adopt hands the same list to ole_load, so
// a class added to the list can be both inserted and loaded from a record.
bool carried(const CLSID& clsid)
{
    return std::find(std::begin(kCarriedClasses), std::end(kCarriedClasses), clsid) != std::end(kCarriedClasses);
}

}  // namespace

HRESULT EmbeddedObject::get_dispatch(IDispatch** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!object_) return S_OK;
    if (!OleIsRunning(object_.get())) {
        if (const HRESULT hr = OleRun(object_.get()); FAILED(hr)) return hr;
    }
    object_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
    return S_OK;
}

HRESULT EmbeddedObject::put(IDispatch* value, IOleClientSite* site)
{
    if (!value) return E_POINTER;
    ComPtr<IOleObject> given;
    if (const HRESULT hr = value->QueryInterface(IID_IOleObject, given.put_void()); FAILED(hr)) return hr;
    if (!given) return E_NOINTERFACE;
    ComPtr<IPersistStorage> persist;
    if (const HRESULT hr = given->QueryInterface(IID_IPersistStorage, persist.put_void()); FAILED(hr)) return hr;

    // Saved and reloaded beside what the owner has, so that a failure leaves that in place.
    common::MemoryStorage fresh;
    // FALSE in the OleSave below says that this is not the storage the value was loaded from, so
    // it has to write its whole state.
    HRESULT hr = common::CreateMemoryStorage(fresh);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = OleSave(persist.get(), fresh.storage.get(), FALSE))) return hr;
    // A null storage ends the save while the value stays attached to its own storage, not to the
    // fresh one.
    persist->SaveCompleted(nullptr);
    if (FAILED(hr = fresh.storage->Commit(STGC_DEFAULT))) return hr;
    ComPtr<IOleObject> copy;
    if (FAILED(hr = OleLoad(fresh.storage.get(), IID_IOleObject, site, copy.put_void()))) return hr;
    if (!copy) return E_FAIL;
    if (site) copy->SetClientSite(site);

    // The old object goes while its storage is still held in storage_; only then is that storage
    // replaced.
    release();
    storage_ = std::move(fresh);
    object_ = std::move(copy);
    return S_OK;
}

HRESULT EmbeddedObject::init(IAdviseSink* sink, const ObjectNamer& name)
{
    if (!object_) return E_FAIL;
    // A held view doubles as the mark that init has run, so a repeated call does not advise twice.
    // release empties view_, which lets the next object be connected.
    if (view_) return S_OK;
    // An object without IViewObject2 still counts as success, but gets no sinks, host names or
    // contained mark.
    if (FAILED(object_->QueryInterface(IID_IViewObject2, view_.put_void())) || !view_) {
        view_.reset();
        return S_OK;
    }
    // release needs the cookie for Unadvise; 0 there means that no connection was made.
    object_->Advise(sink, &advise_cookie_);
    // ADVF_PRIMEFIRST asks for a first notification without waiting for a change, so the sink has
    // to be ready to be called from here on.
    view_->SetAdvise(DVASPECT_CONTENT, ADVF_PRIMEFIRST, sink);
    const std::u16string app(kContainerAppName), obj = name ? name() : std::u16string();
    object_->SetHostNames(app.c_str(), obj.c_str());
    OleSetContainedObject(object_.get(), TRUE);
    return S_OK;
}

// May be called repeatedly: each part is skipped once its pointer is empty. The moniker assignment
// is kept, as is the storage.
HRESULT EmbeddedObject::release()
{
    if (view_) {
        // Held here until the calls are done: they may call back into the owner.
        ComPtr<IViewObject2> view = std::move(view_);
        // The registered aspects and flags are read back so that the same ones are passed when the
        // sink is cleared.
        DWORD aspects = 0, advf = 0;
        ComPtr<IAdviseSink> old;
        view->GetAdvise(&aspects, &advf, old.put());
        view->SetAdvise(aspects, advf, nullptr);
    }
    // Moving the pointer out first means that a nested call finds no object. Sink and site are
    // detached before Close, so closing here does not come back to the owner as OnClose or as a
    // request to save.
    if (object_) {
        ComPtr<IOleObject> object = std::move(object_);
        OleSetContainedObject(object.get(), FALSE);
        if (advise_cookie_) {
            object->Unadvise(advise_cookie_);
            advise_cookie_ = 0;
        }
        object->SetClientSite(nullptr);
        object->Close(OLECLOSE_NOSAVE);
    }
    copy_ = {};
    return S_OK;
}

HRESULT EmbeddedObject::activate(SHORT verb, HWND parent)
{
    if (!object_) return S_OK;
    ComPtr<IOleClientSite> site;
    object_->GetClientSite(site.put());
    return object_->DoVerb(verb, nullptr, site.get(), 0, parent, nullptr);
}

HRESULT EmbeddedObject::clone_copy()
{
    if (!object_) return E_FAIL;
    common::MemoryStorage copy;
    // Saved into a local first, so a failure keeps the earlier copy.
    const HRESULT hr = SaveObjectToMemoryStorage(object_.get(), copy.bytes.put(), copy.storage.put());
    if (FAILED(hr)) return hr;
    copy_ = std::move(copy);
    return hr;
}

HRESULT EmbeddedObject::create(IOleClientSite* site, bool& created_new)
{
    created_new = false;
    if (!storage_.storage) {
        common::MemoryStorage made;
        if (const HRESULT hr = common::CreateMemoryStorage(made); FAILED(hr)) return hr;
        storage_ = std::move(made);
    }
    ComPtr<IOleObject> made;
    fileobject::Inserted how = fileobject::Inserted::none;
    // Anything but S_OK counts as no object, a success code such as S_FALSE included. The object
    // held so far is still in place at this point.
    if (fileobject::InsertObject(storage_.storage.get(), site, made.put(), &how, carried) != S_OK || !made) {
        storage_.storage->Revert();
        return E_FAIL;
    }
    // The old object was loaded from this storage and is let go without saving into it again.
    release();
    object_ = std::move(made);
    created_new = how == fileobject::Inserted::new_object;
    return S_OK;
}

HRESULT EmbeddedObject::write_block(IStream* stream)
{
    if (!storage_.storage || !storage_.bytes) return E_UNEXPECTED;
    ComPtr<IPersistStorage> persist;
    HRESULT hr = S_OK;
    // IsDirty answers S_OK for unsaved changes and S_FALSE for none, so the test must be for S_OK
    // itself; SUCCEEDED would accept both.
    if (object_ && SUCCEEDED(object_->QueryInterface(IID_IPersistStorage, persist.put_void())) && persist &&
        persist->IsDirty() == S_OK) {
        if (FAILED(hr = OleSave(persist.get(), storage_.storage.get(), TRUE))) return hr;
        persist->SaveCompleted(nullptr);
    }
    // Commit has to come before the image is taken, so that the bytes include what was just saved.
    if (FAILED(hr = storage_.storage->Commit(STGC_DEFAULT))) return hr;
    std::vector<std::uint8_t> image;
    if (FAILED(hr = common::StorageImage(storage_.bytes.get(), image))) return hr;
    // The length goes out as a u32, so an image above 4294967295 bytes is refused before anything
    // is written. An image of 1536 bytes makes a block of 1540.
    if (image.size() > 0xFFFFFFFFu) return STG_E_MEDIUMFULL;
    if (FAILED(hr = common::write_u32(stream, static_cast<std::uint32_t>(image.size())))) return hr;
    return common::write_all(stream, image);
}

// Writes the record block to a temporary stream, then reads the count back to strip it, leaving
// the bare image for Base64. A failure gives the same empty string as having no object.
std::string EmbeddedObject::json_image()
{
    if (!object_) return {};
    ComPtr<IStream> stream;
    if (FAILED(platform::create_memory_stream(nullptr, 0, stream.put())) || FAILED(write_block(stream.get())))
        return {};
    LARGE_INTEGER start{};
    // Writing left the position at the end of the block.
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    std::uint32_t n = 0;
    if (FAILED(common::read_u32(stream.get(), n))) return {};
    std::vector<std::uint8_t> image(n);
    if (FAILED(common::read_exact(stream.get(), image))) return {};
    return common::Base64Encode(image);
}

bool EmbeddedObject::adopt_json(std::string_view base64, IOleClientSite* site)
{
    const std::vector<std::uint8_t> image = common::Base64Decode(base64);
    common::MemoryStorage opened;
    // Empty or unreadable text still removes the object held so far, but leaves the object storage
    // alone; a failed adopt clears that too.
    if (image.empty() || FAILED(common::OpenMemoryStorage(image, STGM_SHARE_EXCLUSIVE | STGM_READWRITE, opened))) {
        release();
        return false;
    }
    return adopt(std::move(opened), site);
}

HRESULT EmbeddedObject::read_block(IStream* stream, common::MemoryStorage& image)
{
    std::uint32_t n = 0;
    // The count is checked against the stream before memory is reserved: a count of 4000000000 in
    // a short stream fails here, not in resize.
    if (FAILED(common::read_u32(stream, n)) || !common::StreamHolds(stream, n)) return E_FAIL;
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(n);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    if (FAILED(common::read_exact(stream, bytes))) return E_FAIL;
    // A block that holds no compound file was still read to its end: the record goes on
    // without an object.
    common::MemoryStorage opened;
    if (SUCCEEDED(common::OpenMemoryStorage(bytes, STGM_SHARE_EXCLUSIVE | STGM_READWRITE, opened)))
        image = std::move(opened);
    return S_OK;
}

bool EmbeddedObject::adopt(common::MemoryStorage image, IOleClientSite* site)
{
    // The old object must be closed before its storage is replaced on the next line.
    release();
    storage_ = std::move(image);
    ComPtr<IOleObject> loaded;
    if (!storage_.storage ||
        FAILED(platform::ole_load(storage_.storage.get(), IID_IOleObject, kCarriedClasses, loaded.put_void())) ||
        !loaded) {
        // With the storage cleared as well, write_block answers E_UNEXPECTED until put, create or
        // adopt supplies another.
        storage_ = {};
        return false;
    }
    if (site) loaded->SetClientSite(site);
    object_ = std::move(loaded);
    return true;
}

// The object stays held after closing; release is what lets it go.
HRESULT EmbeddedObject::close(DWORD option)
{
    if (!object_) return E_POINTER;
    return object_->Close(option);
}

bool EmbeddedObject::is_dirty() const
{
    ComPtr<IPersistStorage> persist;
    return object_ && SUCCEEDED(object_->QueryInterface(IID_IPersistStorage, persist.put_void())) && persist &&
           persist->IsDirty() == S_OK;
}

HRESULT EmbeddedObject::save_object(bool& saved)
{
    saved = false;
    ComPtr<IPersistStorage> persist;
    if (!object_ || FAILED(object_->QueryInterface(IID_IPersistStorage, persist.put_void())) || !persist ||
        persist->IsDirty() != S_OK)
        return S_OK;
    // The copy is taken before the save, from the object's current state including its unsaved
    // changes. Its result is not tested, so a failed copy does not stop the save.
    clone_copy();
    if (!storage_.storage) {
        if (const HRESULT hr = common::CreateMemoryStorage(storage_); FAILED(hr)) return hr;
    }
    // The object was loaded from this storage: it saves over its own state.
    const HRESULT hr = OleSave(persist.get(), storage_.storage.get(), TRUE);
    if (SUCCEEDED(hr)) persist->SaveCompleted(nullptr);
    storage_.storage->Commit(STGC_DEFAULT);
    saved = true;
    return hr;
}

// `marked` is separate from the result: a full moniker can fail for want of its container part
// after the relative part was assigned. The caller therefore has to test it on failure too.
HRESULT EmbeddedObject::moniker(IUnknown* layer, DWORD assign, DWORD which, const ObjectNamer& name, IMoniker** out,
                                bool& marked)
{
    marked = false;
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!object_) return E_NOINTERFACE;
    ComPtr<IProjLayer> owner_layer;
    if (!layer || FAILED(layer->QueryInterface(IID_IProjLayer, owner_layer.put_void())) || !owner_layer) return E_FAIL;
    ComPtr<IUnknown> doc;
    owner_layer->get_Document(doc.put());
    ComPtr<IOleObject> document;
    if (doc) doc->QueryInterface(IID_IOleObject, document.put_void());

    ComPtr<IMoniker> result;
    switch (which) {
    case OLEWHICHMK_CONTAINER:
        if (document) document->GetMoniker(assign, OLEWHICHMK_CONTAINER, result.put());
        break;
    case OLEWHICHMK_OBJREL:
        object_relative(document.get(), assign, name, result.put(), marked);
        break;
    case OLEWHICHMK_OBJFULL: {
        ComPtr<IMoniker> left, right;
        if (document) document->GetMoniker(assign, OLEWHICHMK_CONTAINER, left.put());
        // The result is not needed, since a null `right` already prevents the composite and ends
        // in E_FAIL below.
        object_relative(document.get(), assign, name, right.put(), marked);
        if (left && right) CreateGenericComposite(left.get(), right.get(), result.put());
        break;
    }
    default:
        break;
    }
    if (!result) return E_FAIL;
    *out = result.detach();
    return S_OK;
}

// The document check comes first, so without a named document even an unassign request changes
// nothing. The name is drawn only after the switch, so refused requests use up no name.
HRESULT EmbeddedObject::object_relative(IOleObject* document, DWORD assign, const ObjectNamer& name, IMoniker** out,
                                        bool& marked)
{
    // Built only inside a document that is named itself; its moniker is not composed in.
    ComPtr<IMoniker> own;
    if (!document || FAILED(document->GetMoniker(assign, OLEWHICHMK_OBJREL, own.put())) || !own) return E_FAIL;
    switch (assign) {
    case OLEGETMONIKER_ONLYIFTHERE:
        if (!moniker_assigned_) return E_FAIL;
        break;
    case OLEGETMONIKER_UNASSIGN:
        moniker_assigned_ = false;
        return E_FAIL;
    case OLEGETMONIKER_FORCEASSIGN:
    case OLEGETMONIKER_TEMPFORUSER:
        break;
    default:
        return E_FAIL;
    }
    const std::u16string item = name ? name() : std::u16string();
    ComPtr<IMoniker> made;
    if (FAILED(CreateItemMoniker(u"\\", item.c_str(), made.put())) || !made) return E_FAIL;
    // Only the first forced assignment reaches the document. A second one, or only-if-there while
    // assigned, builds an equivalent request's moniker without SetMoniker or `marked`; a temporary
    // one leaves the assignment flag untouched.
    if (assign != OLEGETMONIKER_TEMPFORUSER && !moniker_assigned_) {
        moniker_assigned_ = true;
        document->SetMoniker(OLEWHICHMK_OBJREL, made.get());
        marked = true;
    }
    *out = made.detach();
    return S_OK;
}

void DropPendingStep(IUnknown* document, int commits)
{
    ComPtr<IQCmdProc> engine;
    if (!document || FAILED(document->QueryInterface(IID_IQCmdProc, engine.put_void())) || !engine) return;
    // The revoke comes before the commits; with `commits` 0 it is the only call made.
    engine->Revoke();
    for (int i = 0; i < commits; ++i)
        engine->Commit();
}

}  // namespace schedra
