/*
 * Renders a document's project in the forms other programs take: a drawn picture, compound files,
 * a flat record, CSV and a day count. A picture starts from the print form's paper size:
 * MakePicture opens a metafile, OnDraw draws the form into it through a hidden view window, and
 * the stream, medium and clipboard paths all take that result. Layer data goes through
 * layer_storage_on, which saves the current layer into an in-memory compound file and yields
 * either the open storage or its raw bytes. The project's record comes from the document's own
 * Serialize, and the clipboard reuses the stream path for it. Nothing rendered is kept between
 * calls; the replaceable view source is shared by all items.
 */
#include "velta_srvr_item.h"

#include <chronoruler/iqtimescale.h>
#include <platform/archive/archive.h>
#include <platform/com/dispatch.h>
#include <platform/com/global.h>
#include <platform/com/variant.h>
#include <platform/frame/app.h>
#include <platform/gdi/api.h>
#include <platform/storage/hglobal.h>
#include <platform/storage/ole_persist.h>
#include <platform/storage/storage.h>
#include <platform/ui/clipboard.h>
#include <platform/ui/control_site.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>
#include <presetta/iveltasystem.h>
#include <schedra/iplanwork.h>

#include <cstring>
#include <string>

#include "globals.h"
#include "main_frame.h"
#include "tablon_faces.h"
#include "velta_app.h"
#include "velta_doc.h"

namespace veltax {

using platform::ComPtr;

namespace {

constexpr DWORD kAspectContent = 1;  // DVASPECT_CONTENT

UINT item_csv_format()
{
    // Registering the same name again yields the same id, so one lookup serves the whole run and
    // the id can be compared with ids that other programs registered under this name.
    static const UINT id = RegisterClipboardFormatW(u"Csv");
    return id;
}

// The registered form view control in a hidden window of its own.
class ControlFormView final : public PictureFormView {
public:
    ~ControlFormView() override
    {
        // The interface goes before the window that hosts its control. view_ is null when create
        // failed, so the check is needed.
        if (view_) view_->Release();
        window_.DestroyWindow();
    }
    bool create(HWND parent, const char16_t* name, DWORD style, const RECT& rect, UINT id)
    {
        if (FAILED(window_.CreateControl(apps_common::kTablonViewClass, name, style, rect, parent, id))) return false;
        // detach moves the reference into the raw pointer; the destructor's Release is its
        // counterpart.
        if (ComPtr<ITablonView> view = window_.control<ITablonView>()) view_ = view.detach();
        return view_ != nullptr;
    }
    ITablonView* view() const override { return view_; }

private:
    platform::ui::ControlWindow window_;
    ITablonView* view_ = nullptr;
};

PictureFormViewSource& form_view_source()
{
    // An empty function means the registered control. There is one source for the program, so
    // replacing it affects all items.
    static PictureFormViewSource source;
    return source;
}

std::unique_ptr<PictureFormView> make_form_view(HWND parent, const RECT& rect)
{
    const DWORD style = WS_CHILD;  // never shown
    // An installed source has the last word: if it returns null there is no fallback to the
    // registered control, and OnDraw fails.
    if (const PictureFormViewSource& source = form_view_source())
        return source(parent, kPictureFormViewName, style, rect, kPictureFormViewId);
    return MakeControlFormView(parent, kPictureFormViewName, style, rect, kPictureFormViewId);
}

// The project's print form, null without a project or form.
ComPtr<ITablonDocument> item_form(const CVeltaXDoc* doc)
{
    ComPtr<ITablonDocument> form;
    // The result needs no check: on failure the pointer stays null, which item_paper turns into
    // false.
    if (doc && doc->m_pPlanwork) doc->m_pPlanwork->QueryInterface(IID_ITablonDocument, form.put_void());
    return form;
}

// The form's paper in 0.1 mm; false without a form, or when it cannot tell a positive size.
bool item_paper(ITablonDocument* form, LONG& w, LONG& h)
{
    w = h = 0;
    if (!form) return false;
    // When this is false, w and h may still hold what one of the calls wrote, so callers must not
    // use them.
    return SUCCEEDED(form->get_PaperWidth(&w)) && SUCCEEDED(form->get_PaperHeight(&h)) && w > 0 && h > 0;
}

// Writes all of the bytes; false when the stream takes fewer or fails.
bool item_write(IStream* file, const void* data, std::size_t size)
{
    if (!file) return false;
    ULONG written = 0;
    // The count is narrowed to ULONG, but the comparison uses the full size, so a block over 4 GB
    // ends as false rather than as a silently cut write.
    return SUCCEEDED(file->Write(data, static_cast<ULONG>(size), &written)) && written == size;
}

HGLOBAL item_block(const void* data, std::size_t size)
{
    // Clipboard and TYMED_HGLOBAL data travel in movable memory. The caller owns the returned
    // block until it puts it into a medium.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) return nullptr;
    if (void* at = GlobalLock(block)) {
        std::memcpy(at, data, size);
        GlobalUnlock(block);
        return block;
    }
    GlobalFree(block);
    return nullptr;
}

}  // namespace

std::unique_ptr<PictureFormView> MakeControlFormView(HWND parent, const char16_t* name, DWORD style, const RECT& rect,
                                                     UINT id)
{
    auto view = std::make_unique<ControlFormView>();
    // Returning here destroys the half-made view, so a window whose control lacks ITablonView does
    // not linger.
    if (!view->create(parent, name, style, rect, id)) return nullptr;
    return view;
}

PictureFormViewSource CVeltaXSrvrItem::SetFormViewSource(PictureFormViewSource source)
{
    // The old source is moved out before the new one is stored, so a caller can install its own
    // and later pass the returned one back to restore the former state.
    PictureFormViewSource before = std::move(form_view_source());
    form_view_source() = std::move(source);
    return before;
}

// Every byte the lock bytes hold, or nothing when they cannot all be read in one go.
static std::vector<std::uint8_t> lock_bytes_image(ILockBytes* bytes)
{
    std::vector<std::uint8_t> image;
    STATSTG st{};
    // ReadAt takes a 32-bit count, so 4,294,967,295 bytes is the most that one read can ask for.
    if (FAILED(bytes->Stat(&st, STATFLAG_NONAME)) || st.cbSize.QuadPart > 0xFFFFFFFFu) return image;
    image.resize(static_cast<std::size_t>(st.cbSize.QuadPart));
    ULONG got = 0;
    if (FAILED(bytes->ReadAt(ULARGE_INTEGER{}, image.data(), static_cast<ULONG>(image.size()), &got)) ||
        got != image.size())
        image.clear();
    return image;
}

std::vector<std::uint8_t> StorageImage(IStorage* storage)
{
    std::vector<std::uint8_t> image;
    if (!storage) return image;
    // A storage made here lives on lock bytes of its own: copy it into a fresh file image.
    ComPtr<ILockBytes> bytes;
    ComPtr<IStorage> copy;
    // CopyTo is given no exclusions, so all streams and substorages are copied. The commit comes
    // last so that the copied content reaches the lock bytes.
    if (FAILED(platform::create_memory_lock_bytes(nullptr, 0, bytes.put())) ||
        FAILED(StgCreateDocfileOnILockBytes(bytes.get(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                            copy.put())) ||
        FAILED(storage->CopyTo(0, nullptr, nullptr, copy.get())) || FAILED(copy->Commit(STGC_DEFAULT)))
        return image;
    // The compound file must be closed before its bytes are read, otherwise the image could be
    // taken while the storage is still open on them.
    copy.reset();
    return lock_bytes_image(bytes.get());
}

// The document is borrowed, not owned, and must outlive the item. Null is accepted: the methods
// test for it.
CVeltaXSrvrItem::CVeltaXSrvrItem(CVeltaXDoc* doc, bool embedded) : doc_(doc), embedded_(embedded) {}

std::vector<UINT> CVeltaXSrvrItem::OfferedFormats()
{
    // A format added here needs a branch in OnRenderFileData, which handles all five. OnRenderData
    // leaves out the term, and the clipboard object leaves it out too but adds plain text.
    return {CVeltaXDoc::cf_proj_private(), CF_ENHMETAFILE, item_csv_format(), CVeltaXDoc::cf_term(),
            CVeltaXDoc::cf_velta2000()};
}

void CVeltaXSrvrItem::Serialize(platform::Archive& ar)
{
    // This test does not affect the rendered record: OnRenderFileData calls the document's
    // Serialize directly, so a linked item can still render it and no message box appears there.
    if (!embedded_ || !doc_) return;
    if (!doc_->m_pPlanwork) {
        AfxMessageBox(kNoDocumentToSerialize, MB_OK);
        return;
    }
    doc_->Serialize(ar);
}

BOOL CVeltaXSrvrItem::OnGetExtent(DWORD aspect, SIZE& size) const
{
    if (aspect != kAspectContent) return FALSE;
    LONG w = 0, h = 0;
    if (!item_paper(item_form(doc_).get(), w, h)) return FALSE;
    // Paper of 2100 x 2970 (A4 in 0.1 mm) gives 6300 x 8910, the same extent OnDraw uses for
    // anything but a metafile.
    size = SIZE{3 * w, 3 * h};
    return TRUE;
}

BOOL CVeltaXSrvrItem::OnDraw(HDC dc, SIZE& size) const
{
    ComPtr<ITablonDocument> form = item_form(doc_);
    LONG w = 0, h = 0;
    if (!dc || !item_paper(form.get(), w, h)) return FALSE;
    // Any program's main window hosts the hidden view (the editor's, or a bench's own frame).
    platform::frame::Application* app = platform::frame::Application::current();
    const HWND parent = app && app->m_pMainWnd ? app->m_pMainWnd->hwnd() : nullptr;
    // Declared after `form`, so on an early return the window is destroyed while the form is still
    // referenced. `view` below is borrowed from it.
    std::unique_ptr<PictureFormView> window = make_form_view(parent, RECT{0, 0, w, h});
    ITablonView* view = window ? window->view() : nullptr;
    if (!view) return FALSE;
    view->ViewInit(0);
    // The system object is optional: if it is missing or lacks the interface, drawing goes on
    // without it.
    if (theSystem) {
        ComPtr<ITablonSystem> system;
        ComPtr<IUnknown> unknown;
        if (SUCCEEDED(theSystem->QueryInterface(IID_ITablonSystem, system.put_void())) && system &&
            SUCCEEDED(system->QueryInterface(IID_IUnknown, unknown.put_void())))
            view->SetTablonSystemData(unknown.get());
    }
    ComPtr<IUnknown> document;
    form->QueryInterface(IID_IUnknown, document.put_void());
    view->Attach(document.get());
    view->put_MultiPaper(0);

    // The mapping mode has to be set first, because GDI ignores the extent calls in the
    // fixed-scale modes.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, w, h, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    // A metafile records the paper in its own 0.1 mm frame; a screen shows it three times over.
    size = GetObjectType(dc) == OBJ_ENHMETADC ? SIZE{w / 10, h / 10} : SIZE{3 * w, 3 * h};
    // With the window extent equal to the paper, 2100 x 2970 maps to 210 x 297 device units in a
    // metafile and to 6300 x 8910 elsewhere. MakePicture's bounds rely on the metafile's tenth.
    SetViewportExtEx(dc, size.cx, size.cy, nullptr);

    view->put_IsDraw(1);
    view->Draw(dc, 0, 0, w, h);
    view->ViewInit(1);
    document.reset();
    // Destroys the hidden window; `view` must not be used after this.
    window.reset();
    return TRUE;
}

BOOL CVeltaXSrvrItem::OnShow()
{
    // The project opens in the editor's own window.
    CVeltaXApp* app = theApp();
    if (!app || !app->m_pMainWnd) return FALSE;
    const HWND main = app->m_pMainWnd->hwnd();
    // ShowWindow reports whether the window was visible before, not success, so its result is not
    // passed on.
    ShowWindow(main, SW_SHOW);
    return TRUE;
}

HENHMETAFILE CVeltaXSrvrItem::MakePicture(bool screen_reference) const
{
    LONG w = 0, h = 0;
    if (!item_paper(item_form(doc_).get(), w, h)) return nullptr;
    // The bounds in 0.01 mm of the screen: pixels scaled by its size over its resolution.
    const HDC screen = GetDC(nullptr);
    // The factor is 10, not the 100 that turns millimetres into 0.01 mm, because OnDraw covers w /
    // 10 device units. For w = 2100 on a screen 1920 pixels and 520 mm wide: 2100 * 5200 / 1920 =
    // 5687.5, cut to 5687, which is about 56.9 mm or 210 pixels.
    const float sx = 1.0f / static_cast<float>(GetDeviceCaps(screen, HORZRES)) *
                     static_cast<float>(GetDeviceCaps(screen, HORZSIZE) * 10);
    const float sy = 1.0f / static_cast<float>(GetDeviceCaps(screen, VERTRES)) *
                     static_cast<float>(GetDeviceCaps(screen, VERTSIZE) * 10);
    const RECT bounds{0, 0, static_cast<LONG>(static_cast<float>(w) * sx), static_cast<LONG>(static_cast<float>(h) * sy)};
    const HDC dc = CreateEnhMetaFileW(screen_reference ? screen : nullptr, nullptr, &bounds, kPictureDescription);
    // Released only now, since the screen may serve as the metafile's reference device in the call
    // above.
    ReleaseDC(nullptr, screen);
    if (!dc) return nullptr;
    SIZE size{};
    const BOOL drawn = OnDraw(dc, size);
    // Closing is needed even after a failed drawing, as it ends the metafile's device context; the
    // unwanted picture is then deleted. A returned picture belongs to the caller.
    HENHMETAFILE picture = CloseEnhMetaFile(dc);
    if (!drawn && picture) {
        DeleteEnhMetaFile(picture);
        picture = nullptr;
    }
    return picture;
}

ComPtr<IStorage> CVeltaXSrvrItem::layer_storage() const
{
    // The lock bytes need not be handed out: the storage holds its own reference to them.
    return layer_storage_on(nullptr);
}

std::vector<std::uint8_t> CVeltaXSrvrItem::layer_image() const
{
    // The compound file the layer was just saved into, committed and closed, is already a whole
    // file image of its own: its bytes are read as they lie rather than copied into another.
    ComPtr<ILockBytes> bytes;
    // The returned storage is a temporary that is released at the end of this condition, so the
    // compound file is closed before its bytes are read. Keeping it in a variable of this function
    // would leave it open during the read.
    if (!layer_storage_on(&bytes) || !bytes) return {};
    return lock_bytes_image(bytes.get());
}

ComPtr<IStorage> CVeltaXSrvrItem::layer_storage_on(ComPtr<ILockBytes>* kept) const
{
    if (!doc_ || !doc_->m_pPlanwork) return {};
    ComPtr<IUnknown> layer;
    ComPtr<IPersistStorage> persist;
    if (FAILED(doc_->m_pPlanwork->get_CurrentLayer(layer.put())) || !layer ||
        FAILED(layer->QueryInterface(IID_IPersistStorage, persist.put_void())) || !persist)
        return {};
    ComPtr<ILockBytes> bytes;
    ComPtr<IStorage> storage;
    if (FAILED(platform::create_memory_lock_bytes(nullptr, 0, bytes.put())) ||
        FAILED(StgCreateDocfileOnILockBytes(bytes.get(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                            storage.put())))
        return {};
    // FALSE says that this is not the storage the layer was loaded from, so the layer has to write
    // itself in full.
    if (FAILED(OleSave(persist.get(), storage.get(), FALSE))) return {};
    // OleSave does not make this call itself; until it comes, the object is still in its saving
    // state and may not write to its storage.
    persist->SaveCompleted(storage.get());
    if (FAILED(storage->Commit(STGC_OVERWRITE))) return {};
    // Handed over only after the commit, so on failure the caller's pointer is left as it was.
    if (kept) *kept = std::move(bytes);
    return storage;
}

bool CVeltaXSrvrItem::project_record(std::vector<std::uint8_t>& out) const
{
    out.clear();
    if (!doc_ || !doc_->m_pPlanwork) return false;
    ComPtr<IStream> stream;
    // TRUE lets the stream free its memory when it is released.
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()))) return false;
    // Taking the stream path keeps the clipboard's record identical to the one rendered into a
    // file.
    if (!OnRenderFileData(CVeltaXDoc::cf_proj_private(), stream.get())) return false;
    STATSTG st{};
    if (FAILED(stream->Stat(&st, STATFLAG_NONAME))) return false;
    out.resize(static_cast<std::size_t>(st.cbSize.QuadPart));
    LARGE_INTEGER zero{};
    // Writing left the position at the end; without the seek the read would return nothing.
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG got = 0;
    return SUCCEEDED(stream->Read(out.data(), static_cast<ULONG>(out.size()), &got)) && got == out.size();
}

BOOL CVeltaXSrvrItem::OnRenderFileData(UINT format, IStream* file) const
{
    if (!doc_ || !file) return FALSE;
    if (format == CVeltaXDoc::cf_proj_private()) {
        // The project's record, as the document writes it into its file. A write that fails
        // renders nothing rather than a part of the record.
        if (!doc_->m_pPlanwork) return FALSE;
        try {
            platform::Archive ar(file, platform::Archive::Mode::store);
            doc_->Serialize(ar);
            // Closing inside the try puts an exception raised by the close under the same catch as
            // one raised by Serialize.
            ar.close();
        } catch (...) {
            return FALSE;
        }
        return TRUE;
    }
    if (format == CVeltaXDoc::cf_velta2000()) {
        // The current layer, as the older edition's document.
        const std::vector<std::uint8_t> image = layer_image();
        return !image.empty() && item_write(file, image.data(), image.size());
    }
    if (format == CF_ENHMETAFILE) {
        HENHMETAFILE picture = MakePicture(true);
        if (!picture) return FALSE;
        // The first call, without a buffer, asks for the size and the second fills the buffer. A
        // size of 0 leaves it empty and the result FALSE.
        std::vector<BYTE> bits(GetEnhMetaFileBits(picture, 0, nullptr));
        GetEnhMetaFileBits(picture, static_cast<UINT>(bits.size()), bits.data());
        DeleteEnhMetaFile(picture);
        return !bits.empty() && item_write(file, bits.data(), bits.size());
    }
    if (format == item_csv_format()) return SUCCEEDED(doc_->WriteCsv(file));
    if (format == CVeltaXDoc::cf_term()) {
        // The term does not need a project: without one, or without a time scale, the text is "0".
        LONG days = 0;
        ComPtr<IQTimeScale> scale;
        if (doc_->m_pPlanwork && SUCCEEDED(doc_->m_pPlanwork->QueryInterface(IID_IQTimeScale, scale.put_void())) &&
            scale && FAILED(scale->get_Days(&days)))
            days = 0;
        std::u16string text;
        // to_string yields only ASCII digits and perhaps a minus sign, so widening character by
        // character is exact.
        for (char c : std::to_string(days))
            text += static_cast<char16_t>(c);
        // The terminating null is written too: 30 days becomes "30" plus null, 3 units or 6 bytes.
        return item_write(file, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    }
    return FALSE;
}

BOOL CVeltaXSrvrItem::OnRenderData(UINT format, STGMEDIUM& medium) const
{
    // Cleared first, so after FALSE the medium names no data and the caller has nothing to free.
    medium = STGMEDIUM{};
    if (!doc_ || !doc_->m_pPlanwork) return FALSE;
    if (format == CVeltaXDoc::cf_proj_private() || format == CVeltaXDoc::cf_velta2000()) {
        ComPtr<IStorage> storage;
        if (format == CVeltaXDoc::cf_velta2000()) {
            storage = layer_storage();
        } else {
            // Here the project saves itself as a compound file, whereas OnRenderFileData and the
            // clipboard give the same format as a flat serialised record. A reader has to go by
            // the medium as well as the format.
            ComPtr<IPersistStorage> persist;
            ComPtr<ILockBytes> bytes;
            if (FAILED(doc_->m_pPlanwork->QueryInterface(IID_IPersistStorage, persist.put_void())) || !persist ||
                FAILED(platform::create_memory_lock_bytes(nullptr, 0, bytes.put())) ||
                FAILED(StgCreateDocfileOnILockBytes(bytes.get(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                                    0, storage.put())) ||
                FAILED(OleSave(persist.get(), storage.get(), FALSE)))
                return FALSE;
            persist->SaveCompleted(storage.get());
            if (FAILED(storage->Commit(STGC_DEFAULT))) return FALSE;
        }
        if (!storage) return FALSE;
        medium.tymed = TYMED_ISTORAGE;
        // The reference passes to the medium, and whoever receives the medium releases it.
        medium.pstg = storage.detach();
        return TRUE;
    }
    if (format == CF_ENHMETAFILE) {
        HENHMETAFILE picture = MakePicture(true);
        if (!picture) return FALSE;
        medium.tymed = TYMED_ENHMF;
        // The medium now owns the picture, so it is not deleted here as it is in OnRenderFileData.
        medium.hGdi = picture;
        return TRUE;
    }
    if (format == item_csv_format()) {
        const std::string csv = CsvBytes(doc_->CurrentLayerCsvText());
        // No null is appended here, unlike the clipboard's plain text.
        HGLOBAL block = item_block(csv.data(), csv.size());
        if (!block) return FALSE;
        medium.tymed = TYMED_HGLOBAL;
        medium.hGlobal = block;
        return TRUE;
    }
    // The term ends up here: it is rendered only into a stream.
    return FALSE;
}

ComPtr<IDataObject> CVeltaXSrvrItem::OnGetClipboardData() const
{
    if (!doc_ || !doc_->m_pPlanwork) return {};
    ComPtr<IDataObject> data;
    // Borrowed from the data object and used only while `data` holds that object.
    platform::ui::DataCache* cache = nullptr;
    if (FAILED(platform::ui::create_data_object(data.put(), &cache)) || !cache) return {};
    const auto offer_block = [cache](UINT format, const void* bytes, std::size_t size) {
        // If no block can be made, this one format is left out and the rest are still offered. The
        // block is left to the cache; nothing here frees it.
        if (HGLOBAL block = item_block(bytes, size)) {
            STGMEDIUM m{};
            m.tymed = TYMED_HGLOBAL;
            m.hGlobal = block;
            cache->cache_data(static_cast<CLIPFORMAT>(format), m);
        }
    };
    // The picture, once the form can be drawn.
    if (HENHMETAFILE picture = MakePicture(false)) {
        STGMEDIUM m{};
        m.tymed = TYMED_ENHMF;
        m.hGdi = picture;
        cache->cache_data(CF_ENHMETAFILE, m);
    }
    // The current layer as CSV, and the same text for programs that paste plain text: the text
    // is made once for both.
    {
        std::u16string text = doc_->CurrentLayerCsvText();
        // Converted before the null is appended below, or the null would become part of the CSV
        // bytes.
        const std::string csv = CsvBytes(text);
        offer_block(item_csv_format(), csv.data(), csv.size());
        text += u'\0';
        // The size counts the null: "A,B" becomes 4 units, 8 bytes.
        offer_block(CF_UNICODETEXT, text.data(), text.size() * sizeof(char16_t));
    }
    // The current layer as the older edition's document.
    if (ComPtr<IStorage> storage = layer_storage()) {
        STGMEDIUM m{};
        m.tymed = TYMED_ISTORAGE;
        m.pstg = storage.detach();
        cache->cache_data(static_cast<CLIPFORMAT>(CVeltaXDoc::cf_velta2000()), m);
    }
    // The project's record, which this program pastes back as a whole project.
    std::vector<std::uint8_t> record;
    // A failed record may leave partial bytes in the vector, so it is offered only on success.
    if (project_record(record)) offer_block(CVeltaXDoc::cf_proj_private(), record.data(), record.size());
    return data;
}

}  // namespace veltax
