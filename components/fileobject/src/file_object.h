#pragma once
// CFileObject (FileObject): a file kept in a project as an embedded object. It stores the file's
// bytes with its name and MIME type in its "Contents" stream, draws the file type's icon (a
// thumbnail for pictures) over the file's name, and opens a private copy through the desktop
// when it is activated. When that copy changes, the user is asked whether to take it back in;
// a yes saves the object through its container's client site and reports the change and a close
// to the container's advise sinks, so that the container records it as one step.
#include <common/persistent_object.h>
#include <platform/com/com_ptr.h>
#include <platform/com/dispatch.h>
#include <platform/com/memory.h>
#include <platform/com/ole_embed.h>

#include <fileobject/ifileobject.h>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "file_record.h"

namespace fileobject {

class DesktopCopy;

// IPersistFile of the file object: Load takes in the file as LoadFile does, which is how a
// container's "create from file" makes the object; Save writes the kept bytes out as SaveFile
// does. The current file is the one last taken in or written with fRemember.
template <typename T> class TakeFileFace : public IPersistFile {
public:
    using interface_type = IPersistFile;  // for the object template

    HRESULT Load(LPCOLESTR pszFileName, DWORD) override
    {
        if (!pszFileName) return E_INVALIDARG;
        const platform::Bstr path{std::u16string_view(pszFileName)};
        const HRESULT hr = static_cast<T*>(this)->LoadFile(path.get());
        if (SUCCEEDED(hr)) current_ = pszFileName;
        return hr;
    }
    HRESULT Save(LPCOLESTR pszFileName, BOOL fRemember) override
    {
        const std::u16string path = pszFileName ? std::u16string(pszFileName) : current_;
        if (path.empty()) return E_INVALIDARG;
        const HRESULT hr = static_cast<T*>(this)->SaveFile(platform::Bstr(path).get());
        if (SUCCEEDED(hr) && (fRemember || !pszFileName)) current_ = path;
        return hr;
    }
    HRESULT SaveCompleted(LPCOLESTR) override { return S_OK; }
    // S_FALSE with an empty name before any file was taken in.
    HRESULT GetCurFile(LPOLESTR* ppszFileName) override
    {
        if (!ppszFileName) return E_POINTER;
        const std::size_t bytes = (current_.size() + 1) * sizeof(OLECHAR);
        *ppszFileName = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
        if (!*ppszFileName) return E_OUTOFMEMORY;
        std::copy(current_.c_str(), current_.c_str() + current_.size() + 1, *ppszFileName);
        return current_.empty() ? S_FALSE : S_OK;
    }

private:
    std::u16string current_;
};

class CFileObject : public common::PersistentObject<CFileObject, platform::DispatchImpl<CFileObject, IFileObject>,
                                                    IOleObject, IViewObject2, TakeFileFace<CFileObject>> {
public:
    static constexpr const CLSID& kClassId = CLSID_FileObject;
    static std::span<const platform::DispMember> dispatch_table(const IFileObject*);

    CFileObject();
    ~CFileObject() override;

    const FileRecord& record() const { return record_; }
    // The private copy handed to the desktop by the last activation (empty before one).
    std::u16string copy_path() const;
    // What the desktop copy calls when the user took a changed copy in.
    void take_changed_copy(std::vector<std::uint8_t> bytes);

    // IFileObject
    HRESULT STDMETHODCALLTYPE get_FileName(BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE get_MimeType(BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE get_Size(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE LoadFile(BSTR path) override;
    HRESULT STDMETHODCALLTYPE SaveFile(BSTR path) override;

    // IOleObject
    HRESULT SetClientSite(IOleClientSite* pClientSite) override;
    HRESULT GetClientSite(IOleClientSite** ppClientSite) override;
    HRESULT SetHostNames(LPCOLESTR szContainerApp, LPCOLESTR szContainerObj) override;
    HRESULT Close(DWORD dwSaveOption) override;
    HRESULT SetMoniker(DWORD dwWhichMoniker, IMoniker* pmk) override;
    HRESULT GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) override;
    HRESULT InitFromData(IDataObject* pDataObject, BOOL fCreation, DWORD dwReserved) override;
    HRESULT GetClipboardData(DWORD dwReserved, IDataObject** ppDataObject) override;
    HRESULT DoVerb(LONG iVerb, MSG* lpmsg, IOleClientSite* pActiveSite, LONG lindex, HWND hwndParent,
                   LPCRECT lprcPosRect) override;
    HRESULT EnumVerbs(IEnumOLEVERB** ppEnumOleVerb) override;
    HRESULT Update() override;
    HRESULT IsUpToDate() override;
    HRESULT GetUserClassID(CLSID* pClsid) override;
    HRESULT GetUserType(DWORD dwFormOfType, LPOLESTR* pszUserType) override;
    HRESULT SetExtent(DWORD dwDrawAspect, SIZEL* psizel) override;
    HRESULT GetExtent(DWORD dwDrawAspect, SIZEL* psizel) override;
    HRESULT Advise(IAdviseSink* pAdvSink, DWORD* pdwConnection) override;
    HRESULT Unadvise(DWORD dwConnection) override;
    HRESULT EnumAdvise(IEnumSTATDATA** ppenumAdvise) override;
    HRESULT GetMiscStatus(DWORD dwAspect, DWORD* pdwStatus) override;
    HRESULT SetColorScheme(LOGPALETTE* pLogpal) override;

    // IViewObject2
    HRESULT Draw(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd, HDC hdcTargetDev, HDC hdcDraw,
                 LPCRECTL lprcBounds, LPCRECTL lprcWBounds, ContinueDrawProc pfnContinue,
                 ULONG_PTR dwContinue) override;
    HRESULT GetColorSet(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd, HDC hicTargetDev,
                        LOGPALETTE** ppColorSet) override;
    HRESULT Freeze(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DWORD* pdwFreeze) override;
    HRESULT Unfreeze(DWORD dwFreeze) override;
    HRESULT SetAdvise(DWORD aspects, DWORD advf, IAdviseSink* pAdvSink) override;
    HRESULT GetAdvise(DWORD* pAspects, DWORD* pAdvf, IAdviseSink** ppAdvSink) override;
    HRESULT GetExtent(DWORD dwDrawAspect, LONG lindex, DVTARGETDEVICE* ptd, LPSIZEL lpsizel) override;

protected:
    HRESULT load_stream(IStream* pStm) override;
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override;

private:
    FileRecord record_;
    platform::ComPtr<IOleClientSite> site_;
    std::map<DWORD, platform::ComPtr<IAdviseSink>> sinks_;
    DWORD next_cookie_ = 1;
    platform::ComPtr<IAdviseSink> view_sink_;
    DWORD view_aspects_ = 0, view_advf_ = 0;
    std::unique_ptr<DesktopCopy> copy_;
};

}  // namespace fileobject
