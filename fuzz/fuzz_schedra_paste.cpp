// Feeds arbitrary bytes to the project document's paste: the bytes travel on the clipboard under
// the layer format, the document hands a copy of what the clipboard reader answers (a storage
// when the bytes are a compound file) into a new storage, and a layer is loaded from that copy
// as a caller of the paste does. Nothing may crash or allocate without bound; a paste that
// answers success hands out a storage.
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>
#include <platform/storage/ole_persist.h>
#include <platform/ui/clipboard.h>
#include <platform/ui/data_transfer.h>
#include <platform/ui/qt.h>
#include <platform/ui/service.h>
#include <schedra/ids.h>
#include <schedra/iprojlayer.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include <common/memory_storage.h>

#include "fuzz_schedra_state.h"
#include "fuzz_support.h"
#include "fuzz_ui.h"
#include "planwork.h"
#include "proj_comments.h"
#include "proj_layer.h"
#include "q_line.h"
#include "q_line2.h"
#include "q_rect2.h"
#include "thunder_line.h"

namespace {

using platform::ComPtr;

CLIPFORMAT paste_layer_format()
{
    return static_cast<CLIPFORMAT>(RegisterClipboardFormat(u"VeltaX64.Document.1"));
}

// The clipboard bytes of an empty layer, as a copy puts them there.
void write_seeds()
{
    auto layer = schedra::CProjLayer::make();
    layer->Init(0);
    ComPtr<IUnknown> comments;
    layer->get_Comments(comments.put());
    if (!comments) std::abort();  // the classes a layer makes are registered
    common::MemoryStorage memory;
    ComPtr<IPersistStorage> persist;
    layer->QueryInterface(IID_IPersistStorage, persist.put_void());
    if (FAILED(common::CreateMemoryStorage(memory)) || FAILED(OleSave(persist.get(), memory.storage.get(), FALSE)) ||
        FAILED(memory.storage->Commit(STGC_DEFAULT)))
        std::abort();
    STGMEDIUM m{};
    m.tymed = TYMED_ISTORAGE;
    m.pstg = memory.storage.get();
    std::vector<std::uint8_t> bytes;
    if (FAILED(platform::ui::bytes_of_medium(m, bytes))) std::abort();
    fuzz::write_seed("layer", 0, fuzz::Bytes(bytes));
    layer->Init(1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static const fuzz::ScratchFolder scratch("schedra_paste");
    scratch.use_private_registry();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(*argc, *argv);
    static platform::ui::ScopedUiService ui(std::make_shared<fuzz::QuietUiService>());
    CoInitialize(nullptr);
    // The layer and everything a layer's load makes by class identifier (its comment list and
    // progress line, the line and box attributes of its members), in this process: without them
    // no layer could be read back from the paste.
    static auto factory = platform::ClassFactory::make(&platform::create_class_instance<schedra::CProjLayer>);
    static auto lines = platform::ClassFactory::make(&platform::create_class_instance<penline::CQLine2>);
    static auto older_lines = platform::ClassFactory::make(&platform::create_class_instance<penline::CQLine>);
    static auto boxes = platform::ClassFactory::make(&platform::create_class_instance<penline::CQRect2>);
    static auto comments = platform::ClassFactory::make(&platform::create_class_instance<schedra::CProjComments>);
    static auto progress = platform::ClassFactory::make(&platform::create_class_instance<schedra::CQThunderLine>);
    DWORD cookie = 0;
    CoRegisterClassObject(CLSID_ProjLayer, factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    CoRegisterClassObject(CLSID_QLine2, lines.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    CoRegisterClassObject(CLSID_QLine, older_lines.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    CoRegisterClassObject(CLSID_QRect2, boxes.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    CoRegisterClassObject(CLSID_ProjComments, comments.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    CoRegisterClassObject(CLSID_QThunderLine, progress.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    fuzz::offer_seeds(write_seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::reset_schedra_state();
    if (size == 0) return 0;  // the first byte is the seeds' selector
    auto* md = new QMimeData();  // the clipboard takes ownership
    md->setData(platform::ui::clipboard_mime_type(paste_layer_format()),
                QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1)));
    QGuiApplication::clipboard()->setMimeData(md);

    auto doc = schedra::CPlanwork::make();
    IStorage* pasted = nullptr;
    const HRESULT hr = doc->DoPaste(&pasted);
    if (SUCCEEDED(hr) && !pasted) std::abort();
    if (pasted) {
        const CLSID allowed[] = {CLSID_ProjLayer};
        ComPtr<IProjLayer> layer;
        if (SUCCEEDED(platform::ole_load(pasted, IID_IProjLayer, allowed, layer.put_void())) && layer) layer->Init(1);
        pasted->Release();
    }
    doc->Init(1);
    return 0;
}
