#pragma once
// Faces of the project document that live as small objects inside it: the print-form host faces
// (IQSysObj, IQSysClass), the container faces of its embedded object (IOleClientSite,
// IAdviseSink) and its data object for the clipboard (IDataObject). Each hands IUnknown to the document's controlling object, so a client
// holding one of them reaches every other face of the document, and their members may carry the
// names of members of the document's other faces (IQSysClass::GetClassID beside
// IPersist::GetClassID, IOleClientSite::GetMoniker beside IOleObject::GetMoniker) without one
// implementation serving both.
#include <common/memory_storage.h>
#include <platform/com/com_ptr.h>
#include <platform/com/ole_control.h>
#include <platform/com/ole_embed.h>
#include <platform/com/unknown.h>
#include <platform/ui/data_transfer.h>

#include <sysquote/iqsysclass.h>
#include <sysquote/iqsysobj.h>

#include <optional>
#include <string>

namespace schedra {

class CPlanwork;
// The document's controlling object (the outer object when the document is aggregated).
IUnknown* planwork_controlling_unknown(CPlanwork* doc);

template <typename I> class PlanworkFace : public I {
public:
    explicit PlanworkFace(CPlanwork* doc) noexcept : doc_(doc) {}
    PlanworkFace(const PlanworkFace&) = delete;
    PlanworkFace& operator=(const PlanworkFace&) = delete;
    virtual ~PlanworkFace() = default;

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        return planwork_controlling_unknown(doc_)->QueryInterface(riid, ppv);
    }
    ULONG AddRef() override { return planwork_controlling_unknown(doc_)->AddRef(); }
    ULONG Release() override { return planwork_controlling_unknown(doc_)->Release(); }

protected:
    CPlanwork& doc() const noexcept { return *doc_; }

private:
    CPlanwork* doc_;
};

// The system fields of the project for its print form, the drawing of the schedule into the
// form, and the form options a system draw object keeps with its own properties.
class PlanworkSysObj final : public PlanworkFace<IQSysObj> {
public:
    using PlanworkFace::PlanworkFace;
    HRESULT GetSysText(SHORT nField, BSTR* pText) override;
    HRESULT SetSysText(SHORT nField, BSTR text) override;
    HRESULT GetSysDate(SHORT nField, DATE* pDate) override;
    HRESULT SetSysDate(SHORT nField, DATE date) override;
    HRESULT GetPage(SHORT* pPage) override;
    HRESULT SetPage(SHORT nPage) override;
    HRESULT GetPageCount(SHORT* pCount) override;
    HRESULT GetSysCount(SHORT* pCount) override;
    HRESULT GetClassInfo(BSTR* pTypeName, BSTR* pExtension, BSTR* pDisplayName) override;
    HRESULT DrawSystem(SHORT nSysID, HDC hDC, RECT* pRect, SHORT nPage) override;
    HRESULT GetSysInfo(SHORT nField, SHORT* pKind, BSTR* pCaption, LONG* pHostValue) override;
    HRESULT GetSysPages(SHORT nField, CAUUID* pPages, SHORT* pReserved) override;
    HRESULT UpdateSystem(SHORT nSysID) override;
    HRESULT GetHostUnknown(IUnknown** ppUnk) override;
    HRESULT SetGraphelUnknown(IUnknown* pDocUnk) override;
    HRESULT GetSysFormat(SHORT nField, BSTR* pFormat) override;
    HRESULT SetSysFormat(SHORT nField, BSTR format) override;
    HRESULT GetSysVisible(SHORT nField, LONG* pVisible) override;
    HRESULT SetSysVisible(SHORT nField, LONG visible) override;
    HRESULT NotifyChanged() override;
    HRESULT LoadPropertyStream(IStream* pStm) override;
    HRESULT SavePropertyStream(IStream* pStm, BOOL fClearDirty) override;

private:
    // The extension ID a field index stands for, when the system strings use it.
    bool extension_id(SHORT index, SHORT& id);

    // The file name the host gave the project (the editor's document loads and saves the project
    // through its own storage, so the file face knows no file); none: the file face's name.
    std::optional<std::u16string> file_name_;
};

// The host's class face: its name, its property frame and the form's system draw object; the
// other members have nothing to give for a project.
class PlanworkSysClass final : public PlanworkFace<IQSysClass> {
public:
    using PlanworkFace::PlanworkFace;
    HRESULT GetName(BSTR* pName) override;
    HRESULT GetExtension(BSTR*) override { return S_OK; }
    HRESULT GetTypeName(BSTR*) override { return S_OK; }
    HRESULT CreateDefaultForm(IUnknown**) override { return S_OK; }
    HRESULT ShowProperty(HWND hWnd) override;
    HRESULT SetDrawObject(IUnknown* pDrawObj) override;
    HRESULT Reserved() override { return S_OK; }
    HRESULT GetClassID(CLSID*) override { return S_OK; }
    HRESULT GetMinSize(LONG*, LONG*) override { return S_OK; }
    HRESULT GetMaxSize(LONG*, LONG*) override { return S_OK; }
    HRESULT GetClassOptions(LONG*) override { return S_OK; }
};

// The document's own embedded object (read from older editions' project streams), the storage it
// is saved into, the snapshot CloneObject takes, and whether its relative moniker was assigned.
struct PlanworkOwnObject {
    platform::ComPtr<IUnknown> object;
    platform::ComPtr<IUnknown> second;
    common::MemoryStorage storage;
    common::MemoryStorage snapshot;
    bool moniker_assigned = false;
};

// The container face an embedded object saves itself and asks for monikers through.
class PlanworkClientSite final : public PlanworkFace<IOleClientSite> {
public:
    using PlanworkFace::PlanworkFace;
    HRESULT SaveObject() override;
    HRESULT GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) override;
    HRESULT GetContainer(IOleContainer** ppContainer) override;
    HRESULT ShowObject() override { return E_NOTIMPL; }
    HRESULT OnShowWindow(BOOL) override { return S_OK; }
    HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }
};

// The notices of the embedded object: changes mark the project, saves and closes commit it as one
// undo step; each is acknowledged with beeps.
class PlanworkAdviseSink final : public PlanworkFace<IAdviseSink> {
public:
    using PlanworkFace::PlanworkFace;
    void OnDataChange(FORMATETC*, STGMEDIUM*) override { notice(0); }
    void OnViewChange(DWORD, LONG) override { notice(0); }
    void OnRename(IMoniker*) override { notice(3); }
    void OnSave() override { notice(1); }
    void OnClose() override { notice(2); }

private:
    void notice(int code);
};

// The document's data on the clipboard: the formats cached by the last copy, and a freshly drawn
// print image for any other format.
class PlanworkDataObject final : public PlanworkFace<IDataObject> {
public:
    using PlanworkFace::PlanworkFace;
    HRESULT GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) override;
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) override;
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
};

}  // namespace schedra
