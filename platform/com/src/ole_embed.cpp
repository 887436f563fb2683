#include <platform/com/memory.h>
#include <platform/com/object.h>
#include <platform/com/ole_embed.h>

#include <cstring>
#include <string>

namespace {

using platform::ComObject;
using platform::ComPtr;

constexpr CLSID kItemMonikerClass = make_guid("00000304-0000-0000-C000-000000000046");
constexpr CLSID kCompositeMonikerClass = make_guid("00000309-0000-0000-C000-000000000046");

HRESULT hand_out_text(const std::u16string& text, LPOLESTR* out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
    if (!copy) return E_OUTOFMEMORY;
    std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(OLECHAR));
    *out = copy;
    return S_OK;
}

std::u16string display_name_of(IMoniker* moniker)
{
    LPOLESTR text = nullptr;
    if (!moniker || FAILED(moniker->GetDisplayName(nullptr, nullptr, &text)) || !text) return {};
    std::u16string result(text);
    CoTaskMemFree(text);
    return result;
}

char16_t fold_case(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

bool equal_ignoring_case(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold_case(a[i]) != fold_case(b[i])) return false;
    return true;
}

// What both moniker classes answer alike: their class and kind, no binding, no persistence of
// their own, no parsing.
template <typename Derived, const CLSID& Class, DWORD Kind> class MonikerBase : public ComObject<Derived, IMoniker> {
public:
    HRESULT GetClassID(CLSID* out) override
    {
        if (!out) return E_POINTER;
        *out = Class;
        return S_OK;
    }
    HRESULT IsSystemMoniker(DWORD* out) override
    {
        if (!out) return E_POINTER;
        *out = Kind;
        return S_OK;
    }
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT Load(IStream*) override { return E_NOTIMPL; }
    HRESULT Save(IStream*, BOOL) override { return E_NOTIMPL; }
    HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT BindToObject(IBindCtx*, IMoniker*, REFIID, void** ppv) override
    {
        if (ppv) *ppv = nullptr;
        return MK_E_NOTBINDABLE;
    }
    HRESULT BindToStorage(IBindCtx*, IMoniker*, REFIID, void** ppv) override
    {
        if (ppv) *ppv = nullptr;
        return MK_E_NOTBINDABLE;
    }
    HRESULT Reduce(IBindCtx*, DWORD, IMoniker**, IMoniker** reduced) override
    {
        if (!reduced) return E_POINTER;
        *reduced = this;
        this->AddRef();
        return MK_S_REDUCED_TO_SELF;
    }
    HRESULT ComposeWith(IMoniker* right, BOOL only_if_not_generic, IMoniker** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (only_if_not_generic) return MK_E_NEEDGENERIC;
        return CreateGenericComposite(this, right, out);
    }
    HRESULT Enum(BOOL, IEnumMoniker** out) override
    {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT Hash(DWORD* out) override
    {
        if (!out) return E_POINTER;
        DWORD h = 0;
        for (char16_t c : display_name_of(this))
            h = h * 31 + fold_case(c);
        *out = h;
        return S_OK;
    }
    HRESULT IsRunning(IBindCtx*, IMoniker*, IMoniker*) override { return S_FALSE; }
    HRESULT GetTimeOfLastChange(IBindCtx*, IMoniker*, FILETIME*) override { return MK_E_UNAVAILABLE; }
    HRESULT Inverse(IMoniker** out) override
    {
        if (out) *out = nullptr;
        return MK_E_NOINVERSE;
    }
    HRESULT CommonPrefixWith(IMoniker*, IMoniker** out) override
    {
        if (out) *out = nullptr;
        return MK_E_NOPREFIX;
    }
    HRESULT RelativePathTo(IMoniker*, IMoniker** out) override
    {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT ParseDisplayName(IBindCtx*, IMoniker*, LPOLESTR, ULONG* eaten, IMoniker** out) override
    {
        if (eaten) *eaten = 0;
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }

    static constexpr HRESULT MK_E_NEEDGENERIC = hr_from(0x800401E2);
};

class ItemMoniker final : public MonikerBase<ItemMoniker, kItemMonikerClass, MKSYS_ITEMMONIKER> {
public:
    ItemMoniker(std::u16string delimiter, std::u16string item)
        : delimiter_(std::move(delimiter)), item_(std::move(item))
    {}

    HRESULT IsEqual(IMoniker* other) override
    {
        if (!other) return E_INVALIDARG;
        DWORD kind = MKSYS_NONE;
        if (FAILED(other->IsSystemMoniker(&kind)) || kind != MKSYS_ITEMMONIKER) return S_FALSE;
        // Compare the item parts: the other's display name minus its delimiter.
        const std::u16string theirs = display_name_of(other);
        if (theirs.size() < delimiter_.size() || theirs.compare(0, delimiter_.size(), delimiter_) != 0) return S_FALSE;
        return equal_ignoring_case(std::u16string_view(theirs).substr(delimiter_.size()), item_) ? S_OK : S_FALSE;
    }
    HRESULT GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR* out) override
    {
        return hand_out_text(delimiter_ + item_, out);
    }

private:
    std::u16string delimiter_;
    std::u16string item_;
};

class CompositeMoniker final : public MonikerBase<CompositeMoniker, kCompositeMonikerClass, MKSYS_GENERICCOMPOSITE> {
public:
    CompositeMoniker(IMoniker* left, IMoniker* right) : left_(left), right_(right) {}

    HRESULT IsEqual(IMoniker* other) override
    {
        if (!other) return E_INVALIDARG;
        DWORD kind = MKSYS_NONE;
        if (FAILED(other->IsSystemMoniker(&kind)) || kind != MKSYS_GENERICCOMPOSITE) return S_FALSE;
        // Both composites are ours: compare part by part.
        auto* them = static_cast<CompositeMoniker*>(other);
        return left_->IsEqual(them->left_.get()) == S_OK && right_->IsEqual(them->right_.get()) == S_OK ? S_OK
                                                                                                        : S_FALSE;
    }
    HRESULT GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR* out) override
    {
        return hand_out_text(display_name_of(left_.get()) + display_name_of(right_.get()), out);
    }

private:
    ComPtr<IMoniker> left_;
    ComPtr<IMoniker> right_;
};

ComPtr<IRunnableObject> runnable(IUnknown* object)
{
    ComPtr<IRunnableObject> face;
    if (object) object->QueryInterface(IID_IRunnableObject, face.put_void());
    return face;
}

}  // namespace

HRESULT OleRun(IUnknown* pUnknown)
{
    if (!pUnknown) return E_INVALIDARG;
    const ComPtr<IRunnableObject> face = runnable(pUnknown);
    return face ? face->Run(nullptr) : S_OK;
}

BOOL OleIsRunning(IOleObject* pObject)
{
    if (!pObject) return FALSE;
    const ComPtr<IRunnableObject> face = runnable(pObject);
    return face ? face->IsRunning() : TRUE;
}

HRESULT OleSetContainedObject(IUnknown* pUnknown, BOOL fContained)
{
    if (!pUnknown) return E_INVALIDARG;
    const ComPtr<IRunnableObject> face = runnable(pUnknown);
    return face ? face->SetContainedObject(fContained) : S_OK;
}

HRESULT CreateItemMoniker(LPCOLESTR lpszDelim, LPCOLESTR lpszItem, IMoniker** ppmk)
{
    if (!ppmk) return E_POINTER;
    *ppmk = nullptr;
    if (!lpszItem) return E_INVALIDARG;
    ComPtr<ItemMoniker> moniker =
        ItemMoniker::make(std::u16string(lpszDelim ? lpszDelim : u""), std::u16string(lpszItem));
    if (!moniker) return E_OUTOFMEMORY;
    *ppmk = moniker.detach();
    return S_OK;
}

HRESULT CreateGenericComposite(IMoniker* pmkFirst, IMoniker* pmkRest, IMoniker** ppmkComposite)
{
    if (!ppmkComposite) return E_POINTER;
    *ppmkComposite = nullptr;
    if (!pmkFirst && !pmkRest) return E_INVALIDARG;
    if (!pmkFirst || !pmkRest) {
        IMoniker* only = pmkFirst ? pmkFirst : pmkRest;
        only->AddRef();
        *ppmkComposite = only;
        return S_OK;
    }
    ComPtr<CompositeMoniker> composite = CompositeMoniker::make(pmkFirst, pmkRest);
    if (!composite) return E_OUTOFMEMORY;
    *ppmkComposite = composite.detach();
    return S_OK;
}
