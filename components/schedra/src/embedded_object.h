#pragma once
// The embedded object of an activity or a node, and the owner's faces as its container: the
// client site through which the object saves itself and asks for monikers, and the advise sink
// through which it reports changes.
//
// The owner keeps its object in a compound file in memory (the object storage), which outlives
// the object: a later object reuses it. Objects come only from the suite's own in-process
// servers (an object handed in is saved into the storage and a copy of its class is loaded
// from there); objects of other programs cannot be inserted on this system, so Insert Object
// offers the suite's insertable classes and, first, a file, kept as a file object. The owner's
// record carries the storage's image, from which only the suite's file objects and resource
// lists are loaded back.
#include <common/memory_storage.h>
#include <platform/com/com_ptr.h>
#include <platform/com/ole_embed.h>

#include <functional>
#include <string>

namespace schedra {

// Builds the name an owner gives its object (host name or moniker item); called only when the
// name is used, since a node's names draw numbers from a process-wide counter.
using ObjectNamer = std::function<std::u16string()>;

// The container application name the owners give their objects.
inline constexpr std::u16string_view kContainerAppName = u"Schedra.Module";

class EmbeddedObject {
public:
    EmbeddedObject() = default;
    EmbeddedObject(const EmbeddedObject&) = delete;
    EmbeddedObject& operator=(const EmbeddedObject&) = delete;
    ~EmbeddedObject() { release(); }

    bool has_object() const { return static_cast<bool>(object_); }
    IOleObject* object() const { return object_.get(); }
    IViewObject2* view() const { return view_.get(); }
    IStorage* storage() const { return storage_.storage.get(); }
    IStorage* copy_storage() const { return copy_.storage.get(); }

    // ObjectEx get: the object's IDispatch (run first when it is not running); null and S_OK
    // without an object.
    HRESULT get_dispatch(IDispatch** out);
    // ObjectEx put: the value must answer IOleObject. It is saved into a fresh object storage
    // and a copy is loaded from there with `site`; only when both succeed does the copy replace
    // the object held so far (which is released) and the fresh storage the old one. A failure
    // is answered and the owner keeps what it had. The value itself is not kept.
    HRESULT put(IDispatch* value, IOleClientSite* site);
    // InitObject: E_FAIL without an object; when the view object is not held yet and the object
    // answers IViewObject2: keeps it, advises `sink` on the object and the view, gives the
    // object its host names (`name()` for the object) and marks it contained. S_OK.
    HRESULT init(IAdviseSink* sink, const ObjectNamer& name);
    // ObjectRelease: the view's sink cleared, the object uncontained, unadvised, unsited,
    // closed without saving and released; the copy released. The object storage stays. S_OK.
    HRESULT release();
    // ObjectActivate: DoVerb with the object's own site; S_OK without an object.
    HRESULT activate(SHORT verb, HWND parent);
    // CloneObject: the object saved into a new memory compound file kept as the copy (an
    // earlier copy released); E_FAIL without an object; a failing save is answered.
    HRESULT clone_copy();
    // CreateOleObject: the object storage made when missing; the user chooses a class of the
    // suite or a file in the chooser, made an object in that storage (a file object for a file)
    // and sited at `site`, which replaces the object held so far; `created_new` tells whether a
    // class was chosen. A cancel or a failure reverts the storage and answers E_FAIL.
    HRESULT create(IOleClientSite* site, bool& created_new);
    // The object block of the owner's record: u32 n, then the n bytes of the object storage's
    // compound-file image (the object saved into it first when it has unsaved changes).
    HRESULT write_block(IStream* stream);
    // Reads such a block into `image` (opened as a storage; left empty when the bytes hold no
    // compound file); a block that runs past the stream fails with E_FAIL.
    static HRESULT read_block(IStream* stream, common::MemoryStorage& image);
    // Takes a storage read from a record as the object storage (releasing the object held so
    // far) and loads its object with `site` when the storage names a file object. Answers
    // whether an object was loaded; a storage of any other class leaves the owner without one.
    bool adopt(common::MemoryStorage image, IOleClientSite* site);
    // The JSON form's "object" member: the object storage's image in Base64 (the object saved
    // into it first when it has unsaved changes); empty without an object. The undo history
    // keeps the project as JSON, so an object not carried here would be lost by an undo.
    std::string json_image();
    // Reads that member: the image opened and adopted as above. Answers whether an object was
    // loaded.
    bool adopt_json(std::string_view base64, IOleClientSite* site);
    // ObjectClose: E_POINTER without an object, else the object's Close.
    HRESULT close(DWORD option);
    // The client site's SaveObject: a dirty object is copied (clone_copy), saved into its
    // storage (SaveCompleted after a successful save), the storage committed and `saved` set;
    // the save's result is answered. A clean object: S_OK, nothing done.
    HRESULT save_object(bool& saved);
    // Whether the object reports unsaved changes (IPersistStorage::IsDirty is S_OK).
    bool is_dirty() const;

    // The client site's GetMoniker for an owner in `layer`: E_NOINTERFACE without an object,
    // E_FAIL without a layer that answers IProjLayer. The container moniker is the document's;
    // the object-relative one is an item moniker ("\" and `name()`), built only when the
    // document has an object-relative moniker of its own; the full one composes both. The
    // first assignment (not the temporary one) hands the item moniker to the document's
    // SetMoniker and sets `marked`; unassigning clears the assignment and builds nothing, and
    // only-if-there builds only while assigned. S_OK with a moniker, else E_FAIL.
    HRESULT moniker(IUnknown* layer, DWORD assign, DWORD which, const ObjectNamer& name, IMoniker** out, bool& marked);

private:
    HRESULT object_relative(IOleObject* document, DWORD assign, const ObjectNamer& name, IMoniker** out, bool& marked);

    platform::ComPtr<IOleObject> object_;
    platform::ComPtr<IViewObject2> view_;
    common::MemoryStorage storage_;
    common::MemoryStorage copy_;
    DWORD advise_cookie_ = 0;
    bool moniker_assigned_ = false;
};

// What an owner does when its object closes after an edit: the document's undo engine (when
// the document has one) drops the step in progress and then commits `commits` times.
void DropPendingStep(IUnknown* document, int commits);

// The owner's client site and advise sink as one member face that shares the owner's identity
// and reference count. The owner offers: EmbeddedObject& embedded(); IUnknown*
// controlling_unknown(); void mark_dirty(); HRESULT GetMoniker(DWORD, DWORD, IMoniker**) (its
// client site's moniker); HRESULT OnEmbeddedObjectChanged(LONG code) with 0 for a data or view
// change, 1 for a save, 2 for a close and 3 for a rename.
template <typename T> class EmbedSiteFace final : public IOleClientSite, public IAdviseSink {
public:
    explicit EmbedSiteFace(T& owner) : owner_(owner) {}
    EmbedSiteFace(const EmbedSiteFace&) = delete;
    EmbedSiteFace& operator=(const EmbedSiteFace&) = delete;

    // What the owner hands out for the object from its QueryInterface: the client site, the
    // advise sink and (while there is one) the object's view; E_NOINTERFACE for the rest.
    HRESULT query(REFIID riid, void** ppv)
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid == IID_IViewObject2 && owner_.embedded().view())
            return owner_.embedded().view()->QueryInterface(riid, ppv);
        IUnknown* face = nullptr;
        if (riid == IID_IOleClientSite) face = static_cast<IOleClientSite*>(this);
        if (riid == IID_IAdviseSink) face = static_cast<IAdviseSink*>(this);
        if (!face) return E_NOINTERFACE;
        face->AddRef();
        *ppv = face;
        return S_OK;
    }
    IOleClientSite* site() { return this; }
    IAdviseSink* sink() { return this; }

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        return owner_.controlling_unknown()->QueryInterface(riid, ppv);
    }
    ULONG AddRef() override { return owner_.controlling_unknown()->AddRef(); }
    ULONG Release() override { return owner_.controlling_unknown()->Release(); }

    // IOleClientSite
    HRESULT SaveObject() override
    {
        bool saved = false;
        const HRESULT hr = owner_.embedded().save_object(saved);
        if (saved) owner_.mark_dirty();
        return hr;
    }
    HRESULT GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) override
    {
        return owner_.GetMoniker(dwAssign, dwWhichMoniker, ppmk);
    }
    HRESULT GetContainer(IOleContainer** ppContainer) override
    {
        if (ppContainer) *ppContainer = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT ShowObject() override { return E_NOTIMPL; }
    HRESULT OnShowWindow(BOOL) override { return S_OK; }
    HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IAdviseSink
    void OnDataChange(FORMATETC*, STGMEDIUM*) override { owner_.OnEmbeddedObjectChanged(0); }
    void OnViewChange(DWORD, LONG) override { owner_.OnEmbeddedObjectChanged(0); }
    void OnRename(IMoniker*) override { owner_.OnEmbeddedObjectChanged(3); }
    void OnSave() override { owner_.OnEmbeddedObjectChanged(1); }
    void OnClose() override { owner_.OnEmbeddedObjectChanged(2); }

private:
    T& owner_;
};

}  // namespace schedra

// The object members of an owner (an activity or a node) over its EmbeddedObject embed_, client
// site face site_face_ and layer layer_, which names its object with `namer` (an ObjectNamer).
// ObjectEx put with null lets the object go; a put that succeeds inits the object and marks the
// owner, and the first assignment of its moniker marks the owner too. An object of a class
// chosen by CreateOleObject is shown at once with `new_object_verb`.
#define SCHEDRA_EMBEDDED_OBJECT_MEMBERS(Class, namer, new_object_verb)                                                 \
    HRESULT Class::get_ObjectEx(IDispatch** pVal)                                                                      \
    {                                                                                                                  \
        return embed_.get_dispatch(pVal);                                                                              \
    }                                                                                                                  \
    HRESULT Class::put_ObjectEx(IDispatch* newVal)                                                                     \
    {                                                                                                                  \
        if (!newVal) return ObjectRelease();                                                                           \
        const HRESULT hr = embed_.put(newVal, site_face_.site());                                                      \
        if (FAILED(hr)) return hr;                                                                                     \
        InitObject();                                                                                                  \
        dirty_ = true;                                                                                                 \
        return S_OK;                                                                                                   \
    }                                                                                                                  \
    HRESULT Class::InitObject()                                                                                        \
    {                                                                                                                  \
        return embed_.init(site_face_.sink(), namer);                                                                  \
    }                                                                                                                  \
    HRESULT Class::ObjectRelease()                                                                                     \
    {                                                                                                                  \
        return embed_.release();                                                                                       \
    }                                                                                                                  \
    HRESULT Class::ObjectActivate(SHORT nVerb, LONG_PTR hWndParent)                                                    \
    {                                                                                                                  \
        return embed_.activate(nVerb, reinterpret_cast<HWND>(hWndParent));                                             \
    }                                                                                                                  \
    HRESULT Class::CloneObject()                                                                                       \
    {                                                                                                                  \
        return embed_.clone_copy();                                                                                    \
    }                                                                                                                  \
    HRESULT Class::CreateOleObject()                                                                                   \
    {                                                                                                                  \
        bool created_new = false;                                                                                      \
        const HRESULT hr = embed_.create(site_face_.site(), created_new);                                              \
        if (FAILED(hr)) return hr;                                                                                     \
        InitObject();                                                                                                  \
        if (created_new) embed_.activate(new_object_verb, nullptr);                                                    \
        dirty_ = true;                                                                                                 \
        return S_OK;                                                                                                   \
    }                                                                                                                  \
    HRESULT Class::ObjectClose(LONG nOption)                                                                           \
    {                                                                                                                  \
        return embed_.close(static_cast<DWORD>(nOption));                                                              \
    }                                                                                                                  \
    HRESULT Class::GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk)                                   \
    {                                                                                                                  \
        bool marked = false;                                                                                           \
        const HRESULT hr = embed_.moniker(layer_.get(), dwAssign, dwWhichMoniker, namer, ppmk, marked);                \
        if (marked) dirty_ = true;                                                                                     \
        return hr;                                                                                                     \
    }
