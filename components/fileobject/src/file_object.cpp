#include "file_object.h"

#include <common/text_convert.h>
#include <platform/com/memory.h>
#include <platform/storage/safe_save.h>
#include <platform/ui/service.h>

#include <QFileInfo>
#include <QMimeDatabase>
#include <QTimer>
#include <QUrl>

#include "desktop_copy.h"
#include "file_view.h"

namespace fileobject {

using platform::ComPtr;

namespace {

constexpr std::u16string_view kShortType = u"ファイル";

HRESULT answer_text(std::u16string_view text, BSTR* out)
{
    if (!out) return E_POINTER;
    *out = platform::bstr_from(text);
    return *out || text.empty() ? S_OK : E_OUTOFMEMORY;
}

QString qstring(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

std::u16string u16(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
}

}  // namespace

std::span<const platform::DispMember> CFileObject::dispatch_table(const IFileObject*)
{
    using C = CFileObject;
    static const platform::DispMember table[] = {
        platform::disp_property_get<&C::get_FileName>(1, u"FileName", VT_BSTR),
        platform::disp_property_get<&C::get_MimeType>(2, u"MimeType", VT_BSTR),
        platform::disp_property_get<&C::get_Size>(3, u"Size", VT_I4),
        platform::disp_method<&C::LoadFile>(4, u"LoadFile"),
        platform::disp_method<&C::SaveFile>(5, u"SaveFile"),
    };
    return table;
}

CFileObject::CFileObject() = default;
CFileObject::~CFileObject() = default;

std::u16string CFileObject::copy_path() const
{
    return copy_ ? copy_->path() : std::u16string();
}

void CFileObject::take_changed_copy(std::vector<std::uint8_t> bytes)
{
    // The container may let the object go while it hears of the change.
    ComPtr<IUnknown> hold(static_cast<IOleObject*>(this));
    record_.bytes = std::move(bytes);
    dirty_ = true;
    if (ComPtr<IOleClientSite> site = site_) site->SaveObject();
    const auto sinks = sinks_;
    for (const auto& [cookie, sink] : sinks)
        sink->OnDataChange(nullptr, nullptr);
    if (ComPtr<IAdviseSink> view = view_sink_) view->OnViewChange(DVASPECT_CONTENT, -1);
    // The edit is over: a container records the change as one step when its object closes.
    for (const auto& [cookie, sink] : sinks)
        sink->OnSave();
    for (const auto& [cookie, sink] : sinks)
        sink->OnClose();
    // A container that lets the object go now would destroy the copy whose watcher is still
    // reporting: the last reference goes once that report is over.
    QTimer::singleShot(0, [keep = hold] {});
}

// ---- IFileObject ----

HRESULT CFileObject::get_FileName(BSTR* pVal)
{
    return answer_text(record_.name, pVal);
}

HRESULT CFileObject::get_MimeType(BSTR* pVal)
{
    return answer_text(std::u16string(record_.mime.begin(), record_.mime.end()), pVal);
}

HRESULT CFileObject::get_Size(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = static_cast<LONG>(record_.bytes.size());
    return S_OK;
}

HRESULT CFileObject::LoadFile(BSTR path)
{
    if (!path || !*path) return E_INVALIDARG;
    const std::u16string name16(path);
    std::string native;
    if (!platform::storage::path_from_utf16(name16.c_str(), native)) return STG_E_INVALIDNAME;
    FileRecord in;
    in.name = u16(QFileInfo(qstring(name16)).fileName());
    if (!ValidName(in.name)) return E_INVALIDARG;
    // Read as every document is: what is no regular file (a named pipe, whose opening would wait
    // for a writer for ever; a device such as /dev/zero, which never ends; a folder) is refused
    // before it is opened, and a file beyond the size kept is refused before it is read.
    std::string data;
    if (const HRESULT hr = platform::storage::read_whole_file(native, kMaxFileBytes, data); FAILED(hr)) return hr;
    in.bytes.assign(data.begin(), data.end());
    in.mime = QMimeDatabase()
                  .mimeTypeForFileNameAndData(QFileInfo(qstring(name16)).fileName(),
                                              QByteArray::fromRawData(data.data(), static_cast<qsizetype>(data.size())))
                  .name()
                  .toStdString();
    if (!ValidMime(in.mime)) in.mime = "application/octet-stream";
    record_ = std::move(in);
    copy_.reset();
    dirty_ = true;
    return S_OK;
}

HRESULT CFileObject::SaveFile(BSTR path)
{
    if (!path || !*path) return E_INVALIDARG;
    std::string native;
    if (!platform::storage::path_from_utf16(path, native)) return STG_E_INVALIDNAME;
    // Saved as every document is: a failed write leaves the file as it was, and a file that is
    // there keeps its owner, group, permissions and other names.
    return platform::storage::write_whole_file(
        native, std::string_view(reinterpret_cast<const char*>(record_.bytes.data()), record_.bytes.size()));
}

// ---- stream form ----

HRESULT CFileObject::load_stream(IStream* pStm)
{
    FileRecord in;
    const HRESULT hr = ReadFileRecord(pStm, in);
    if (FAILED(hr)) return hr;
    if (in != record_) copy_.reset();
    record_ = std::move(in);
    dirty_ = false;
    return S_OK;
}

HRESULT CFileObject::save_stream(IStream* pStm, BOOL fClearDirty)
{
    const HRESULT hr = WriteFileRecord(pStm, record_);
    if (FAILED(hr)) return hr;
    if (fClearDirty) dirty_ = false;
    return S_OK;
}

// ---- IOleObject ----

HRESULT CFileObject::SetClientSite(IOleClientSite* pClientSite)
{
    site_ = ComPtr<IOleClientSite>(pClientSite);
    return S_OK;
}

HRESULT CFileObject::GetClientSite(IOleClientSite** ppClientSite)
{
    if (!ppClientSite) return E_POINTER;
    return site_.copy_to(ppClientSite);
}

HRESULT CFileObject::SetHostNames(LPCOLESTR, LPCOLESTR)
{
    return S_OK;
}

HRESULT CFileObject::Close(DWORD dwSaveOption)
{
    // The desktop's copy stays while the object lives: the user may still be editing it.
    if (dwSaveOption == OLECLOSE_SAVEIFDIRTY && dirty_ && site_) site_->SaveObject();
    return S_OK;
}

HRESULT CFileObject::SetMoniker(DWORD, IMoniker*)
{
    return S_OK;
}

HRESULT CFileObject::GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk)
{
    if (!ppmk) return E_POINTER;
    *ppmk = nullptr;
    if (!site_) return E_FAIL;
    return site_->GetMoniker(dwAssign, dwWhichMoniker, ppmk);
}

HRESULT CFileObject::InitFromData(IDataObject*, BOOL, DWORD)
{
    return E_NOTIMPL;
}

HRESULT CFileObject::GetClipboardData(DWORD, IDataObject** ppDataObject)
{
    if (ppDataObject) *ppDataObject = nullptr;
    return E_NOTIMPL;
}

HRESULT CFileObject::DoVerb(LONG iVerb, MSG*, IOleClientSite*, LONG, HWND, LPCRECT)
{
    // Show, hide and the in-place verbs have nothing to do: the object is drawn by its
    // container and never edited in place. Every other verb opens the file.
    if (iVerb <= OLEIVERB_SHOW && iVerb != OLEIVERB_OPEN) return S_OK;
    if (!ValidName(record_.name)) return E_UNEXPECTED;
    if (!copy_) {
        HRESULT hr = S_OK;
        copy_ = DesktopCopy::make(
            record_, [this](std::vector<std::uint8_t> bytes) { take_changed_copy(std::move(bytes)); }, hr);
        if (!copy_) return hr;
    }
    const QString url = QUrl::fromLocalFile(qstring(copy_->path())).toString(QUrl::FullyEncoded);
    return platform::ui::service().open_address(u16(url)) ? S_OK : E_FAIL;
}

HRESULT CFileObject::EnumVerbs(IEnumOLEVERB** ppEnumOleVerb)
{
    if (!ppEnumOleVerb) return E_POINTER;
    return OleRegEnumVerbs(CLSID_FileObject, ppEnumOleVerb);
}

HRESULT CFileObject::Update()
{
    return S_OK;
}

HRESULT CFileObject::IsUpToDate()
{
    return S_OK;
}

HRESULT CFileObject::GetUserClassID(CLSID* pClsid)
{
    if (!pClsid) return E_POINTER;
    *pClsid = CLSID_FileObject;
    return S_OK;
}

HRESULT CFileObject::GetUserType(DWORD dwFormOfType, LPOLESTR* pszUserType)
{
    if (!pszUserType) return E_POINTER;
    constexpr DWORD kFull = 1;
    // The full form names the file itself, so that a container's lists show which file it is.
    const std::u16string text =
        dwFormOfType == kFull && !record_.name.empty() ? record_.name : std::u16string(kShortType);
    *pszUserType = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(char16_t)));
    if (!*pszUserType) return E_OUTOFMEMORY;
    std::copy(text.begin(), text.end(), *pszUserType);
    (*pszUserType)[text.size()] = u'\0';
    return S_OK;
}

HRESULT CFileObject::SetExtent(DWORD, SIZEL*)
{
    return S_OK;
}

HRESULT CFileObject::GetExtent(DWORD, SIZEL* psizel)
{
    if (!psizel) return E_POINTER;
    *psizel = PreferredExtent();
    return S_OK;
}

HRESULT CFileObject::Advise(IAdviseSink* pAdvSink, DWORD* pdwConnection)
{
    if (!pAdvSink || !pdwConnection) return E_INVALIDARG;
    *pdwConnection = next_cookie_++;
    sinks_[*pdwConnection] = ComPtr<IAdviseSink>(pAdvSink);
    return S_OK;
}

HRESULT CFileObject::Unadvise(DWORD dwConnection)
{
    return sinks_.erase(dwConnection) ? S_OK : OLE_E_NOCONNECTION;
}

HRESULT CFileObject::EnumAdvise(IEnumSTATDATA** ppenumAdvise)
{
    if (ppenumAdvise) *ppenumAdvise = nullptr;
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT CFileObject::GetMiscStatus(DWORD, DWORD* pdwStatus)
{
    if (!pdwStatus) return E_POINTER;
    *pdwStatus = 0;
    return S_OK;
}

HRESULT CFileObject::SetColorScheme(LOGPALETTE*)
{
    return E_NOTIMPL;
}

// ---- IViewObject2 ----

HRESULT CFileObject::Draw(DWORD dwDrawAspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC hdcDraw, LPCRECTL lprcBounds,
                          LPCRECTL, ContinueDrawProc, ULONG_PTR)
{
    if (!hdcDraw || !lprcBounds) return E_INVALIDARG;
    if (dwDrawAspect != DVASPECT_CONTENT && dwDrawAspect != DVASPECT_ICON && dwDrawAspect != DVASPECT_THUMBNAIL)
        return DV_E_DVASPECT;
    const RECT bounds{lprcBounds->left, lprcBounds->top, lprcBounds->right, lprcBounds->bottom};
    return DrawFileObject(record_, hdcDraw, bounds);
}

HRESULT CFileObject::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** ppColorSet)
{
    if (ppColorSet) *ppColorSet = nullptr;
    return S_FALSE;
}

HRESULT CFileObject::Freeze(DWORD, LONG, void*, DWORD* pdwFreeze)
{
    if (pdwFreeze) *pdwFreeze = 0;
    return E_NOTIMPL;
}

HRESULT CFileObject::Unfreeze(DWORD)
{
    return E_NOTIMPL;
}

HRESULT CFileObject::SetAdvise(DWORD aspects, DWORD advf, IAdviseSink* pAdvSink)
{
    view_aspects_ = aspects;
    view_advf_ = advf;
    view_sink_ = ComPtr<IAdviseSink>(pAdvSink);
    return S_OK;
}

HRESULT CFileObject::GetAdvise(DWORD* pAspects, DWORD* pAdvf, IAdviseSink** ppAdvSink)
{
    if (pAspects) *pAspects = view_aspects_;
    if (pAdvf) *pAdvf = view_advf_;
    if (ppAdvSink) return view_sink_.copy_to(ppAdvSink);
    return S_OK;
}

HRESULT CFileObject::GetExtent(DWORD, LONG, DVTARGETDEVICE*, LPSIZEL lpsizel)
{
    if (!lpsizel) return E_POINTER;
    *lpsizel = PreferredExtent();
    return S_OK;
}

}  // namespace fileobject
