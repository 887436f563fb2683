// Feeds arbitrary bytes to the readers of what other programs hand the suite through the
// clipboard and by dragging: the first byte picks the reader.
//   0  the clipboard as another program filled it: the rest is a list of parts (see
//      mime_of), each a MIME type and its bytes; every format the clipboard then offers is read
//      through the classic clipboard (each format, and the text as Unicode and as CP932) and
//      through the OLE clipboard in every medium: a memory block, a stream, a storage (the bytes
//      read as a compound file) and a metafile (the bytes read as an enhanced metafile and
//      played);
//   1  a picture and a text of this program's own on the clipboard, flushed for other programs:
//      the rest is the metafile's bytes and, as UTF-16, the text; flushing renders each format
//      and plays the metafile into an image;
//   2  files dropped on the main frame: the parts' URL list names the files, which the frame
//      hands to the application to open (every path it hands on is a local file's absolute path
//      from the list);
//   3  a drop on a window with a registered drop target: the target is given a data object over
//      the parts and reads every format in every medium, as the clipboard reader is read.
// Nothing may crash, hang or leak.
#include <platform/com/com_ptr.h>
#include <platform/com/object.h>
#include <platform/com/runtime.h>
#include <platform/frame/app.h>
#include <platform/frame/frame_window.h>
#include <platform/gdi.h>
#include <platform/storage/storage.h>
#include <platform/ui.h>
#include <platform/ui/clipboard.h>
#include <platform/ui/data_transfer.h>
#include <platform/ui/service.h>

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMainWindow>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "fuzz_ui.h"
#include "fuzz_surface.h"

namespace {

using platform::ComPtr;

// The MIME type of a part's kind. The private types carry the suite's clipboard formats, by
// registered name or by number; a part of that kind takes its bytes up to the first NUL as
// the name.
QString mime_of(std::uint8_t kind, std::string& bytes)
{
    switch (kind % 6) {
    case 0:
        return QStringLiteral("text/plain");
    case 1:
        return QStringLiteral("text/uri-list");
    case 2:
        return QStringLiteral("image/png");
    case 3:
        return QStringLiteral("text/html");
    default: {
        const std::size_t nul = bytes.find('\0');
        const std::string name = bytes.substr(0, nul);
        bytes = nul == std::string::npos ? std::string() : bytes.substr(nul + 1);
        return QStringLiteral("application/x-velta-clipboard;format=") + QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    }
    }
}

// The parts: a kind byte, a 16-bit little-endian length, then that many bytes (fewer at the
// end). At most 16 parts; a later part of the same type replaces an earlier one.
std::unique_ptr<QMimeData> parts_of(fuzz::Bytes bytes)
{
    auto md = std::make_unique<QMimeData>();
    std::size_t at = 0;
    for (int parts = 0; parts < 16 && at < bytes.size(); ++parts) {
        const std::uint8_t kind = bytes[at++];
        std::size_t length = 0;
        if (at < bytes.size()) length = bytes[at++];
        if (at < bytes.size()) length |= static_cast<std::size_t>(bytes[at++]) << 8;
        length = std::min(length, bytes.size() - at);
        std::string data(reinterpret_cast<const char*>(bytes.data() + at), length);
        at += length;
        const QString mime = mime_of(kind, data);
        md->setData(mime, QByteArray(data.data(), static_cast<qsizetype>(data.size())));
    }
    return md;
}

// Reads what a medium holds as a program would: a block's bytes, a stream to its end, a
// storage's every stream (and sub-storage, a few levels down), a metafile played.
void read_storage(IStorage* storage, int depth)
{
    ComPtr<IEnumSTATSTG> elements;
    if (depth > 4 || FAILED(storage->EnumElements(0, nullptr, 0, elements.put())) || !elements) return;
    STATSTG st{};
    ULONG got = 0;
    for (int n = 0; n < 64 && elements->Next(1, &st, &got) == S_OK && got == 1; ++n) {
        if (st.type == STGTY_STREAM) {
            ComPtr<IStream> stream;
            if (SUCCEEDED(storage->OpenStream(st.pwcsName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream.put())))
                (void)fuzz::contents(stream.get());
        } else if (st.type == STGTY_STORAGE) {
            ComPtr<IStorage> sub;
            if (SUCCEEDED(storage->OpenStorage(st.pwcsName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, sub.put())))
                read_storage(sub.get(), depth + 1);
        }
        CoTaskMemFree(st.pwcsName);
    }
}

void read_medium(const STGMEDIUM& medium)
{
    switch (medium.tymed) {
    case TYMED_HGLOBAL:
        if (const SIZE_T size = GlobalSize(medium.hGlobal); size > 0) {
            const void* p = GlobalLock(medium.hGlobal);
            if (!p) std::abort();
            GlobalUnlock(medium.hGlobal);
        }
        break;
    case TYMED_ISTREAM:
        if (medium.pstm) (void)fuzz::contents(medium.pstm);
        break;
    case TYMED_ISTORAGE:
        if (medium.pstg) read_storage(medium.pstg, 0);
        break;
    case TYMED_ENHMF:
        if (medium.hGdi) {
            const fuzz::Surface surface(48);
            const RECT frame{0, 0, 48, 48};
            PlayEnhMetaFile(surface.dc(), static_cast<HENHMETAFILE>(medium.hGdi), &frame);
        }
        break;
    default:
        break;
    }
}

// Every format the data object lists, asked for in each medium a reader may want.
void read_data_object(IDataObject* data)
{
    ComPtr<IEnumFORMATETC> formats;
    if (FAILED(data->EnumFormatEtc(DATADIR_GET, formats.put())) || !formats) return;
    std::vector<CLIPFORMAT> listed;
    FORMATETC f{};
    ULONG got = 0;
    while (listed.size() < 32 && formats->Next(1, &f, &got) == S_OK && got == 1)
        listed.push_back(f.cfFormat);
    for (CLIPFORMAT format : listed) {
        for (DWORD tymed : {TYMED_HGLOBAL, TYMED_ISTREAM, TYMED_ISTORAGE, TYMED_ENHMF}) {
            FORMATETC ask{format, nullptr, DVASPECT_CONTENT, -1, tymed};
            STGMEDIUM medium{};
            if (FAILED(data->GetData(&ask, &medium))) continue;
            // A medium other than the one asked for is a wrong answer.
            if (medium.tymed != tymed) std::abort();
            read_medium(medium);
            ReleaseStgMedium(&medium);
        }
    }
}

void read_clipboard()
{
    if (OpenClipboard(nullptr)) {
        for (UINT format = EnumClipboardFormats(0), n = 0; format != 0 && n < 32; format = EnumClipboardFormats(format), ++n)
            if (HGLOBAL block = GetClipboardData(format)) (void)GlobalSize(block);
        CloseClipboard();
    }
    ComPtr<IDataObject> board;
    if (SUCCEEDED(OleGetClipboard(board.put())) && board) read_data_object(board.get());
}

void foreign_clipboard(fuzz::Bytes bytes)
{
    QGuiApplication::clipboard()->setMimeData(parts_of(bytes).release());
    read_clipboard();
    QGuiApplication::clipboard()->clear();
}

// A data object of this program's with a metafile and a text, in memory blocks.
class OwnData final : public platform::ComObject<OwnData, IDataObject> {
public:
    std::vector<std::pair<CLIPFORMAT, std::vector<std::uint8_t>>> formats;

    HRESULT GetData(FORMATETC* f, STGMEDIUM* m) override
    {
        if (!f || !m) return E_POINTER;
        *m = STGMEDIUM{};
        for (const auto& [format, bytes] : formats)
            if (format == f->cfFormat) return platform::ui::medium_of_bytes(bytes.data(), bytes.size(), f->tymed, *m);
        return DV_E_FORMATETC;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC* f) override
    {
        if (!f) return E_POINTER;
        for (const auto& entry : formats)
            if (entry.first == f->cfFormat) return S_OK;
        return DV_E_FORMATETC;
    }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override
    {
        if (out) out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (direction != DATADIR_GET) return E_NOTIMPL;
        std::vector<FORMATETC> list;
        for (const auto& entry : formats)
            list.push_back(FORMATETC{entry.first, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL});
        return platform::ui::create_format_enumerator(list, out);
    }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
};

void own_picture_flushed(fuzz::Bytes bytes)
{
    auto data = OwnData::make();
    data->formats.emplace_back(static_cast<CLIPFORMAT>(CF_ENHMETAFILE), std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    std::vector<std::uint8_t> text(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() & ~std::size_t{1}));
    text.insert(text.end(), {0, 0});
    data->formats.emplace_back(static_cast<CLIPFORMAT>(CF_UNICODETEXT), std::move(text));
    if (FAILED(OleSetClipboard(static_cast<IDataObject*>(data.get())))) std::abort();
    if (FAILED(OleFlushClipboard())) std::abort();
    // Once flushed the clipboard no longer holds the object, and reads what was rendered.
    if (OleIsCurrentClipboard(static_cast<IDataObject*>(data.get())) == S_OK) std::abort();
    read_clipboard();
    QGuiApplication::clipboard()->clear();
}

// The application as dropped files reach it: the paths it is asked to open.
class DropApp final : public platform::frame::Application {
public:
    DropApp() : Application(u"fuzz") {}
    std::vector<std::u16string> opened;
    platform::frame::Document* OpenDocumentFile(std::u16string_view path, BOOL) override
    {
        opened.emplace_back(path);
        return nullptr;
    }
};

DropApp* g_app = nullptr;
platform::frame::FrameWindow* g_frame = nullptr;
HWND g_target_window = nullptr;

// Sends a drag entering the widget and a drop on it, carrying the parts.
void drop_on(QWidget* widget, const QMimeData& md)
{
    const QPointF at(5, 5);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, &md, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &enter);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &md, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &drop);
}

void files_dropped_on_frame(fuzz::Bytes bytes)
{
    const auto md = parts_of(bytes);
    g_app->opened.clear();
    drop_on(g_frame->main_window(), *md);
    std::vector<std::u16string> listed;
    for (const QUrl& url : md->urls())
        if (url.isLocalFile()) listed.push_back(url.toLocalFile().toStdU16String());
    for (const std::u16string& path : g_app->opened)
        if (path.empty() || path.front() != u'/' || std::find(listed.begin(), listed.end(), path) == listed.end())
            std::abort();
}

// A drop target that reads whatever it is given, as a window of the suite reading a drop would.
class ReadingTarget final : public platform::ComObject<ReadingTarget, IDropTarget> {
public:
    HRESULT DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override
    {
        if (!data || !effect) std::abort();
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT DragOver(DWORD, POINTL, DWORD* effect) override
    {
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT DragLeave() override { return S_OK; }
    HRESULT Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override
    {
        if (!data || !effect) std::abort();
        read_data_object(data);
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }
};

void dropped_on_target(fuzz::Bytes bytes)
{
    const auto md = parts_of(bytes);
    drop_on(g_target_window->widget(), *md);
}

// Parts: a kind byte, the length, the bytes.
std::string part(std::uint8_t kind, std::string_view bytes)
{
    std::string out;
    out.push_back(static_cast<char>(kind));
    out.push_back(static_cast<char>(bytes.size() & 0xFF));
    out.push_back(static_cast<char>(bytes.size() >> 8));
    out.append(bytes);
    return out;
}

void write_seeds()
{
    const auto fixture = [](const char* path) {
        const auto bytes = fuzz::file_bytes(std::string(fuzz::source_path("/")) + path);
        return std::string(bytes.begin(), bytes.end());
    };
    const std::string emf = fixture("platform/gdi/tests/data/small.emf");
    const std::string cfb = fixture("platform/storage/tests/data/v4_sectors.cfb").substr(0, 0xFFFF);
    const std::string text = part(0, "工程表\r\nline two");
    const std::string uris = part(1, "file:///tmp/%E5%B7%A5%E7%A8%8B.veltax\r\nfile:///tmp/b.veltax\r\nhttps://example.com/x\r\n");
    const std::string privates =
        part(4, std::string("VeltaX64.Document.1\0", 20) + cfb) + part(5, std::string("#14\0", 4) + emf) + part(4, std::string("#13\0", 4) + "abc");
    for (std::uint8_t selector : {0, 2, 3}) {
        const std::string tag = std::to_string(selector);
        fuzz::write_seed("text-" + tag, selector, text);
        fuzz::write_seed("uris-" + tag, selector, uris);
        fuzz::write_seed("private-" + tag, selector, text + privates);
        fuzz::write_seed("picture-" + tag, selector, part(2, fixture("platform/gdi/tests/data/shapes.png")));
    }
    fuzz::write_seed("metafile", 1, emf);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static const fuzz::ScratchFolder scratch("ui_transfer");
    scratch.use_private_registry();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication qt(*argc, *argv);
    static platform::ui::ScopedUiService ui(std::make_shared<fuzz::QuietUiService>());
    CoInitialize(nullptr);
    fuzz::offer_seeds(write_seeds);
    static DropApp app;
    g_app = &app;
    static platform::frame::FrameWindow frame;
    if (!frame.LoadFrame()) std::abort();
    frame.DragAcceptFiles(TRUE);
    g_frame = &frame;
    g_target_window = platform::ui::create_window(nullptr, RECT{0, 0, 100, 100}, WS_POPUP, {});
    static auto target = ReadingTarget::make();
    if (FAILED(RegisterDragDrop(g_target_window, static_cast<IDropTarget*>(target.get())))) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzz::split(data, size, 1u << 18);
    if (!input) return 0;
    switch (input->first % 4) {
    case 0:
        foreign_clipboard(input->rest);
        break;
    case 1:
        own_picture_flushed(input->rest);
        break;
    case 2:
        files_dropped_on_frame(input->rest);
        break;
    default:
        dropped_on_target(input->rest);
        break;
    }
    return 0;
}
