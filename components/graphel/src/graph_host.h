#pragma once
// The faces a print form uses on a graph embedded in it: IQSysObj (class information, drawing
// into a form area, attachment and the property stream) and IQSysClass (the draw object that
// shows the graph). Both belong to the graph: their references are the graph's.
#include <sysquote/iqsysclass.h>
#include <sysquote/iqsysobj.h>
#include <platform/com/ole_embed.h>
#include <platform/com/types.h>

namespace graphel {

class CQGraph;

class GraphSysObj final : public IQSysObj {
public:
    explicit GraphSysObj(CQGraph& graph) : graph_(graph) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetSysText(SHORT, BSTR*) override { return E_NOTIMPL; }
    HRESULT SetSysText(SHORT, BSTR) override { return E_NOTIMPL; }
    HRESULT GetSysDate(SHORT, DATE*) override { return E_NOTIMPL; }
    HRESULT SetSysDate(SHORT, DATE) override { return E_NOTIMPL; }
    HRESULT GetPage(SHORT*) override { return E_NOTIMPL; }
    HRESULT SetPage(SHORT) override { return E_NOTIMPL; }
    HRESULT GetPageCount(SHORT*) override { return E_NOTIMPL; }
    HRESULT GetSysCount(SHORT*) override { return E_NOTIMPL; }
    HRESULT GetClassInfo(BSTR* pTypeName, BSTR* pExtension, BSTR* pDisplayName) override;
    HRESULT DrawSystem(SHORT nSysID, HDC hDC, RECT* pRect, SHORT nPage) override;
    HRESULT GetSysInfo(SHORT nField, SHORT* pKind, BSTR* pCaption, LONG* pHostValue) override;
    HRESULT GetSysPages(SHORT nField, CAUUID* pPages, SHORT* pReserved) override;
    HRESULT UpdateSystem(SHORT nSysID) override;
    HRESULT GetHostUnknown(IUnknown** ppUnk) override;
    HRESULT SetGraphelUnknown(IUnknown* pDocUnk) override;
    HRESULT GetSysFormat(SHORT, BSTR* pFormat) override
    {
        if (pFormat) *pFormat = nullptr;
        return E_NOTIMPL;
    }
    HRESULT SetSysFormat(SHORT, BSTR) override { return E_NOTIMPL; }
    HRESULT GetSysVisible(SHORT, LONG* pVisible) override
    {
        if (!pVisible) return E_POINTER;
        *pVisible = 1;
        return S_OK;
    }
    HRESULT SetSysVisible(SHORT, LONG) override { return E_NOTIMPL; }
    HRESULT NotifyChanged() override { return S_OK; }
    HRESULT LoadPropertyStream(IStream* pStm) override;
    HRESULT SavePropertyStream(IStream* pStm, BOOL fClearDirty) override;

private:
    // How far the base of a mapped chart rises over the BaseOffset item rows it leaves to them.
    LONG BaseLift(LONG printing);
    CQGraph& graph_;
};

class GraphSysClass final : public IQSysClass {
public:
    explicit GraphSysClass(CQGraph& graph) : graph_(graph) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetName(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetExtension(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetTypeName(BSTR*) override { return E_NOTIMPL; }
    HRESULT CreateDefaultForm(IUnknown**) override { return E_NOTIMPL; }
    HRESULT ShowProperty(HWND hWnd) override;
    HRESULT SetDrawObject(IUnknown* pDrawObj) override;
    HRESULT Reserved() override { return E_NOTIMPL; }
    HRESULT GetClassID(CLSID*) override { return E_NOTIMPL; }
    HRESULT GetMinSize(LONG*, LONG*) override { return E_NOTIMPL; }
    HRESULT GetMaxSize(LONG*, LONG*) override { return E_NOTIMPL; }
    HRESULT GetClassOptions(LONG*) override { return E_NOTIMPL; }

private:
    CQGraph& graph_;
};

// The project's data and view notices: new data rebuilds the chart, a new view reads the
// sheet's first visible column again; both repaint.
class GraphAdviseSink final : public IAdviseSink {
public:
    explicit GraphAdviseSink(CQGraph& graph) : graph_(graph) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    void OnDataChange(FORMATETC*, STGMEDIUM*) override;
    void OnViewChange(DWORD, LONG) override;
    void OnRename(struct IMoniker*) override {}
    void OnSave() override {}
    void OnClose() override {}

private:
    CQGraph& graph_;
};

}  // namespace graphel
