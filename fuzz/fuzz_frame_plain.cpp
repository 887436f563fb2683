// Opens arbitrary bytes as a plain archive file through a multi-document template whose
// document reads counted records. An open that succeeds gives a document that saves the same
// records again; an open that is refused leaves no document and no window open and the file
// held by nobody.
#include <platform/frame/app.h>
#include <platform/frame/doc_template.h>
#include <platform/frame/mdi.h>
#include <platform/frame/view.h>
#include <platform/storage/safe_save.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <QApplication>
#include <QTabWidget>

#include <cstdlib>
#include <memory>

#include "fuzz_support.h"
#include "record_doc.h"

namespace {

using namespace platform::frame;

const fuzz::ScratchFolder* g_scratch = nullptr;
platform::ui::RecordingUiService* g_ui = nullptr;
MultiDocTemplate* g_template = nullptr;
MDIFrameWindow* g_main = nullptr;

bool held_by_anyone(const std::u16string& path)
{
    std::string p;
    if (!platform::storage::path_from_utf16(path.c_str(), p)) std::abort();
    platform::storage::UniqueFd fd;
    return FAILED(platform::storage::open_locked(p, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, false, fd));
}

// What a program's event loop does between two user actions: queued messages handled, and the
// windows closed meanwhile deleted (they go through deleteLater, which no plain message pump
// carries out), so that inputs do not pile up closed windows.
void settle()
{
    platform::ui::pump_messages();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void write_seeds()
{
    frame_test::RecordDoc doc;
    doc.records = {{7, u"ab"}, {-2, u"工程"}, {0, u""}};
    const std::u16string path = g_scratch->write("seed.rec", {});
    if (FAILED(doc.SaveCopy(path))) std::abort();
    const auto bytes = fuzz::file_bytes(g_scratch->path() / "seed.rec");
    fuzz::write_seed("records", 0, fuzz::Bytes(bytes.data(), bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static const fuzz::ScratchFolder scratch("frame_plain");
    g_scratch = &scratch;
    scratch.use_private_registry();
    static QApplication qt(*argc, *argv);
    static const auto service = std::make_shared<platform::ui::RecordingUiService>();
    g_ui = service.get();
    static platform::ui::ScopedUiService ui(service);
    static Application app(u"FuzzFrame");
    auto t = std::make_unique<MultiDocTemplate>(
        u"\n記録\n記録\n記録 (*.rec)\n.rec\nFuzz.Records\n記録",
        DocTemplateClasses{[] { return std::make_unique<frame_test::RecordDoc>(); },
                           [] { return std::make_unique<ChildFrame>(); }, [] { return std::make_unique<View>(); }});
    g_template = t.get();
    app.AddDocTemplate(std::move(t));
    static MDIFrameWindow main_frame;
    if (!main_frame.LoadFrame()) std::abort();
    app.m_pMainWnd = &main_frame;
    g_main = &main_frame;
    fuzz::offer_seeds(write_seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 16)) return 0;
    g_ui->boxes.clear();
    const std::u16string path = g_scratch->write("input.rec", fuzz::Bytes(data, size));
    auto* doc = static_cast<frame_test::RecordDoc*>(g_template->OpenDocumentFile(path.c_str(), FALSE, TRUE));
    if (!doc) {
        // Refused: reported once, and nothing of the attempt is left open.
        if (g_ui->boxes.size() != 1 || !g_template->documents().empty() || g_main->tabs()->count() != 0 ||
            held_by_anyone(path))
            std::abort();
        settle();
        return 0;
    }
    // Taken: the records write themselves and read back the same.
    if (!held_by_anyone(path)) std::abort();
    const std::u16string copy = g_scratch->write("copy.rec", {});
    if (FAILED(doc->SaveCopy(copy))) std::abort();
    frame_test::RecordDoc again;
    if (!again.OnOpenDocument(copy.c_str()) || again.records != doc->records) std::abort();
    doc->OnCloseDocument();
    if (!g_template->documents().empty() || held_by_anyone(path)) std::abort();
    settle();
    return 0;
}
