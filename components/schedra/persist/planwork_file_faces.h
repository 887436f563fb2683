#pragma once
// The project document's faces for files, embedding and snapshots, each a face of CPlanwork of
// its own: IPersistFile (project files, project_file.h), a minimal IOleObject (a container's
// client site, closing with save, the class's registration answers) and IBackupObject (complete
// in-memory snapshots of the project). GetClassID and IsDirty of the file face are the document's
// persistence faces' own.
#include <platform/com/com_ptr.h>
#include <platform/com/ole.h>
#include <platform/com/ole_control.h>
#include <platform/storage/stream.h>

#include <revertix/revertix.h>

#include "project_file.h"

namespace schedra {

class CPlanwork;

class PlanworkFileFace : public IPersistFile {
public:
    using interface_type = IPersistFile;

    // Opens a project file; a failed open leaves the document as it was, with its file and name.
    HRESULT Load(LPCOLESTR pszFileName, DWORD dwMode) override;
    HRESULT Save(LPCOLESTR pszFileName, BOOL fRemember) override;
    HRESULT SaveCompleted(LPCOLESTR pszFileName) override;
    HRESULT GetCurFile(LPOLESTR* ppszFileName) override;

    const ProjectFile& project_file() const { return file_; }

private:
    CPlanwork& document();
    ProjectFileHooks file_hooks();
    ProjectFile file_;
};

class PlanworkOleFace : public IOleObject {
public:
    using interface_type = IOleObject;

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

    // The site's IDispatch, for its ambient properties; null without a site or without one.
    IDispatch* site_dispatch() const { return site_dispatch_.get(); }

private:
    CPlanwork& document();
    platform::ComPtr<IOleClientSite> site_;
    platform::ComPtr<IDispatch> site_dispatch_;
};

class PlanworkSnapshotFace : public IBackupObject {
public:
    using interface_type = IBackupObject;

    HRESULT get_bkoDocument(IUnknown** pVal) override;
    HRESULT put_bkoDocument(IUnknown* newVal) override;
    // Restores the document from a snapshot stream; a failed restore leaves the document as it
    // was before the call.
    HRESULT bkoLoad(IStream* pstm) override;
    HRESULT bkoSave(IStream* pstm, LONG fClearDirty) override;
    HRESULT bkoSaveDocument(BSTR bstrFileName) override;

    // The document's state kept in memory before a change that may fail, and put back silently
    // (with its modified state) when it did. Nothing is kept when the state cannot be saved.
    struct KeptState {
        platform::ComPtr<IStream> snapshot;
        bool modified = false;
    };
    KeptState KeepState();
    void PutBackState(const KeptState& kept);

private:
    CPlanwork& document();
    HRESULT save_snapshot(IStream* stream, bool clear_dirty, bool report);
    HRESULT load_snapshot(IStream* stream, bool report);
};

}  // namespace schedra
