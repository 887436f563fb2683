// Feeds arbitrary bytes to the network view's paste: the bytes travel on the clipboard under the
// layer format, the view has the document paste them (a copy of what the clipboard reader
// answers), reads a layer from that copy and places it with the mouse on its shown sheet. The
// first byte picks where the press lands (on the sheet, at its edges, outside it); the rest is
// the clipboard's bytes. A layer the view takes is merged at the press, or refused with a beep;
// nothing may crash, hang or leak, and the view is left without a selection layer or mouse
// capture.
//
// The view is hosted as the network view's own tests host it (an offscreen window, a real
// project document made by class identifier through the build tree's machine registry store,
// the sheet geometry of the tests' fixture).
#include <platform/ui/clipboard.h>
#include <platform/ui/input_player.h>
#include <platform/ui/qt.h>

#include <QClipboard>
#include <QMimeData>
#include <QTimer>

#include <chronoruler/iqtimescale.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <rostelstore/ids.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/iprojacts.h>
#include <schedra/iprojcomments.h>
#include <schedra/iprojnode.h>
#include <schedra/iprojnodes.h>
#include <string>

#include "fuzz_support.h"
#include "view_fixture.h"

namespace {

using platform::ComPtr;

CLIPFORMAT layer_format()
{
    return static_cast<CLIPFORMAT>(RegisterClipboardFormat(u"VeltaX64.Document.1"));
}

// The fixture's view on a sheet of 100 columns and 20 item rows, with a document whose own
// sheet matches, a time scale and an item per row.
class Host final : public arrowpane_test::ViewFixture {
public:
    void TestBody() override {}
    void start()
    {
        SetUp();
        view_ = view_on_sheet(network_sheet(40, 20), std::vector<SHORT>(20, 1));
        layer_ = current_layer(doc_.get());
        match_document_sheet(doc_.get(), 40);
        if (auto scale = doc_.query<IQTimeScale>()) scale->CreateFromDays(46113.0, 100, nullptr, nullptr, 0, 1);
        auto items = doc_.query<IRostelDocument>();
        ComPtr<IUnknown> root;
        items->get_Root(root.put());
        if (!root) items->Init(0), items->get_Root(root.put());
        for (int i = 0; i < 20; ++i) {
            ComPtr<IRostel> item;
            if (SUCCEEDED(CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, item.put_void())))
                root.query<IRostel>()->Add(item.get());
        }
        v_ = impl(view_.get());
    }

    // An activity between two nodes, copied by the view: the clipboard's bytes of that copy.
    std::string copied_activity()
    {
        ComPtr<IUnknown> a, b, act;
        layer_->AddNode(260, 80, 0, a.put());
        layer_->AddNode(340, 80, 0, b.put());
        layer_->AddAct(a.get(), b.get(), act.put());
        v_->SelectOne(0, act.get());
        view_->DoSelectedCopy();
        v_->SelectOne(0, nullptr);
        const QMimeData* md = QGuiApplication::clipboard()->mimeData();
        const QByteArray bytes = md ? md->data(platform::ui::clipboard_mime_type(layer_format())) : QByteArray();
        clear_layer();
        return bytes.toStdString();
    }

    // Pastes the bytes and places what was read with a press at the point, then Escape.
    void paste(const QByteArray& bytes, POINT at)
    {
        auto* md = new QMimeData();  // the clipboard takes ownership
        md->setData(platform::ui::clipboard_mime_type(layer_format()), bytes);
        QGuiApplication::clipboard()->setMimeData(md);
        match_document_sheet(doc_.get(), 40);
        const std::string press = "click left " + std::to_string(at.x) + "," + std::to_string(at.y);
        bool played = false, pasting = true;
        QTimer::singleShot(0, [&] {
            played = true;
            // Only a placement under way is played to: a press on the idle view would run its
            // own commands (a press on the calendar header opens its properties).
            if (!pasting) return;
            platform::ui::InputPlayer player(v_->control_window());
            // Escape ends the placement even when the press could not be made.
            player.play(press, 5000);
            player.play("key escape", 5000);
        });
        // Through the view's paste command (DoPaste, as the menu and the automation face call it),
        // which runs the paste edit.
        (void)v_->DoPaste();
        pasting = false;
        // A paste that stopped before placing leaves the script to run against the idle view.
        for (int i = 0; i < 100 && !played; ++i)
            platform::ui::pump_messages();
        if (v_->selection_edits().selection_layer || GetCapture() != nullptr) std::abort();
        clear_layer();
        v_->SelectOne(0, nullptr);
        ui_->boxes.clear();
        ui_->beeps.clear();
    }

private:
    void clear_layer()
    {
        ComPtr<IUnknown> nodes, acts, comments;
        layer_->get_Nodes(nodes.put());
        layer_->get_Activities(acts.put());
        layer_->get_Comments(comments.put());
        if (auto list = acts.query<IProjActs>()) list->RemoveAll(1);
        if (auto list = comments.query<IProjComments>()) list->RemoveAll(1);
        if (auto list = nodes.query<IProjNodes>()) list->RemoveAll(1);
    }

    ComPtr<IProjView> view_;
    arrowpane::CProjView* v_ = nullptr;
    ComPtr<IProjLayer> layer_;
};

Host* g_host = nullptr;

// Where the press lands: inside the sheet's network area, on its first and last columns and
// rows, in the item area, above the sheet, far outside.
POINT place_of(std::uint8_t choice)
{
    static constexpr POINT places[] = {{300, 85}, {210, 45}, {2170, 425}, {100, 85}, {300, 10}, {5000, 5000}, {560, 385}};
    return places[choice % std::size(places)];
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static const fuzz::ScratchFolder scratch("view_paste");
#ifdef FUZZ_BUILD_REGISTRY
    setenv("VELTA_REGISTRY_MACHINE", fuzz::build_path("/registry/machine.db").c_str(), 0);
#endif
    scratch.use_private_registry(false);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The application and the host live until the process ends: taking the hosted view's
    // windows down in the exit handlers, after parts of the toolkit went, would crash.
    new QApplication(*argc, *argv);
    g_host = new Host;
    g_host->start();
    if (fuzz::seed_folder()) {
        const std::string copied = g_host->copied_activity();
        if (copied.empty()) std::abort();  // the view's copy put a layer on the clipboard
        for (std::uint8_t place = 0; place < 7; ++place)
            fuzz::write_seed("activity-" + std::to_string(place), place, copied);
        std::_Exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzz::split(data, size);
    if (!input) return 0;
    g_host->paste(QByteArray(reinterpret_cast<const char*>(input->rest.data()), static_cast<qsizetype>(input->rest.size())),
                  place_of(input->first));
    return 0;
}
