// One side of a drag between two programs, for the two-process drag test. "source <file>" shows
// a window and, when the left button goes down on it, drags a project document (storage) and a
// note (block); it writes the effect the drag ended with into the file. "target <file>" shows a
// window whose drop target writes what a drop brought (the note, and the document's stream)
// into the file. Both print "ready" once their window is exposed and end after the drag; the
// source prints "dragging" as its drag starts, the target "over" at each position the drag
// reaches it at, so that the test moves the pointer on only once each side is there.
#include <platform/com.h>
#include <platform/storage/hglobal.h>
#include <platform/storage/storage.h>
#include <platform/ui.h>
#include <platform/ui/data_transfer.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

using platform::ComPtr;

namespace {

const UINT kDocumentFormat = RegisterClipboardFormat(u"VeltaX64.Document.1");
const UINT kNoteFormat = RegisterClipboardFormat(u"Test.Note.1");

void write_file(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string stream_text(IStorage* stg)
{
    ComPtr<IStream> stm;
    if (FAILED(stg->OpenStream(u"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stm.put()))) return "<none>";
    char buf[256] = {};
    ULONG n = 0;
    stm->Read(buf, sizeof buf, &n);
    return std::string(buf, n);
}

ComPtr<IDataObject> offer()
{
    ComPtr<IDataObject> data;
    platform::ui::DataCache* cache = nullptr;
    platform::ui::create_data_object(data.put(), &cache);
    STGMEDIUM note{};
    note.tymed = TYMED_HGLOBAL;
    note.hGlobal = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(GlobalLock(note.hGlobal), "note", 4);
    GlobalUnlock(note.hGlobal);
    cache->cache_data(static_cast<CLIPFORMAT>(kNoteFormat), note);

    ComPtr<ILockBytes> bytes;
    CreateILockBytesOnHGlobal(nullptr, TRUE, bytes.put());
    ComPtr<IStorage> stg;
    StgCreateDocfileOnILockBytes(bytes.get(), STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, stg.put());
    ComPtr<IStream> stm;
    stg->CreateStream(u"Contents", STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, 0, stm.put());
    ULONG n = 0;
    stm->Write("project bytes", 13, &n);
    stm.reset();
    stg->Commit(STGC_DEFAULT);
    STGMEDIUM doc{};
    doc.tymed = TYMED_ISTORAGE;
    doc.pstg = stg.detach();
    cache->cache_data(static_cast<CLIPFORMAT>(kDocumentFormat), doc);
    return data;
}

class Source final : public platform::ComObject<Source, IDropSource> {
public:
    HRESULT QueryContinueDrag(BOOL escape, DWORD keys) override
    {
        if (escape) return DRAGDROP_S_CANCEL;
        return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

class Target final : public platform::ComObject<Target, IDropTarget> {
public:
    std::string out;
    HRESULT DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override { return *effect = DROPEFFECT_COPY, S_OK; }
    HRESULT DragOver(DWORD, POINTL, DWORD* effect) override
    {
        std::puts("over");
        std::fflush(stdout);
        return *effect = DROPEFFECT_COPY, S_OK;
    }
    HRESULT DragLeave() override { return S_OK; }
    HRESULT Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override
    {
        std::string got;
        FORMATETC f{static_cast<CLIPFORMAT>(kNoteFormat), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM m{};
        if (SUCCEEDED(data->GetData(&f, &m))) {
            got += std::string(static_cast<const char*>(GlobalLock(m.hGlobal)), GlobalSize(m.hGlobal));
            GlobalUnlock(m.hGlobal);
            ReleaseStgMedium(&m);
        }
        got += "|";
        FORMATETC d{static_cast<CLIPFORMAT>(kDocumentFormat), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE};
        if (SUCCEEDED(data->GetData(&d, &m))) {
            got += stream_text(m.pstg);
            ReleaseStgMedium(&m);
        }
        write_file(out, got);
        *effect = DROPEFFECT_COPY;
        QTimer::singleShot(200, qApp, &QCoreApplication::quit);
        return S_OK;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return 2;
    QApplication app(argc, argv);
    CoInitialize(nullptr);
    const std::string mode = argv[1], file = argv[2];
    const bool source = mode == "source";
    ComPtr<Target> target = Target::make();
    target->out = file;
    ComPtr<Source> drop_source = Source::make();
    const RECT place = source ? RECT{0, 0, 200, 200} : RECT{400, 0, 600, 200};
    HWND window = platform::ui::create_window(
        nullptr, place, WS_POPUP | WS_VISIBLE, [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (source && m == WM_LBUTTONDOWN) {
                ComPtr<IDataObject> data = offer();
                DWORD effect = 99;
                std::puts("dragging");
                std::fflush(stdout);
                const HRESULT hr = DoDragDrop(data.get(), drop_source.get(), DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
                write_file(file, std::to_string(hr) + " " + std::to_string(effect));
                QTimer::singleShot(200, qApp, &QCoreApplication::quit);
                return 0;
            }
            return DefWindowProc(h, m, w, l);
        });
    if (!source) RegisterDragDrop(window, target.get());
    auto* exposed = new QTimer(qApp);
    exposed->setInterval(10);
    QObject::connect(exposed, &QTimer::timeout, exposed, [exposed, window] {
        const QWindow* shown = IsWindow(window) ? window->widget()->windowHandle() : nullptr;
        if (!shown || !shown->isExposed()) return;
        exposed->stop();
        std::puts("ready");
        std::fflush(stdout);
    });
    exposed->start();
    QTimer::singleShot(30000, qApp, &QCoreApplication::quit);  // a drag that never comes
    const int rc = app.exec();
    if (!source) RevokeDragDrop(window);
    DestroyWindow(window);
    CoUninitialize();
    return rc;
}
