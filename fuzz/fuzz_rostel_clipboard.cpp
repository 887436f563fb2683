// Feeds arbitrary bytes to the paste path of the item document: the bytes travel on the
// clipboard under the item format, the OLE clipboard reader answers them as a storage, and an
// item loads from it, a new one (bit 0 of the first byte clear) or over an existing item (set).
// With bit 1 set the item document pastes it itself (DoPaste, as a child or over the current
// item, one undo step). A refused load must leave the existing item as it was, and nothing may
// crash or allocate without bound.
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>
#include <platform/ui/data_transfer.h>
#include <platform/ui/qt.h>
#include <platform/ui/service.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include <common/memory_storage.h>
#include <platform/storage/ole_persist.h>

#include "cmd_proc.h"
#include "fuzz_support.h"
#include "fuzz_ui.h"
#include "item_records.h"
#include "rostel.h"
#include "rostel_document.h"

namespace {

using platform::ComPtr;

std::vector<std::uint8_t> saved(IRostel* item)
{
    std::vector<std::uint8_t> bytes;
    if (FAILED(rostelstore::SavedBytes(item, bytes))) std::abort();
    return bytes;
}

void load_from(IStorage* stg, bool overwrite)
{
    ComPtr<IRostel> item;
    if (FAILED(rostelstore::CRostel::create(item))) std::abort();
    if (overwrite) {
        ComPtr<IRostel> child;
        rostelstore::CRostel::create(child);
        item->Add(child.get());
    }
    const auto before = saved(item.get());
    ComPtr<IPersistStorage> persist;
    item->QueryInterface(IID_IPersistStorage, persist.put_void());
    if (FAILED(persist->Load(stg)) && saved(item.get()) != before) std::abort();
    item->put_Parent(nullptr);
    item->Clear();
}

// The document's own paste over a tree of one item, which is current; the tree is let go after.
void paste_into_document(bool overwrite)
{
    ComPtr<IRostelDocument> doc;
    if (FAILED(rostelstore::CRostelDocument::create_instance(nullptr, IID_IRostelDocument, doc.put_void())) ||
        FAILED(doc->Init(0)))
        std::abort();
    ComPtr<IUnknown> root_unk;
    doc->get_Root(root_unk.put());
    ComPtr<IRostel> root = root_unk.query<IRostel>(), item;
    if (!root || FAILED(rostelstore::CRostel::create(item))) std::abort();
    root->Add(item.get());
    doc->put_Current(item.get());
    doc->DoPaste(overwrite ? 1 : 0);
    doc->Init(1);
}

// The clipboard bytes of a small item tree, as a copy puts them there.
void write_seeds()
{
    ComPtr<IRostel> item;
    rostelstore::CRostel::create(item);
    item->put_Name(platform::Bstr(u"項目").get());
    item->put_URL(platform::Bstr(u"https://example.org/").get());
    ComPtr<IRostel> child;
    rostelstore::CRostel::create(child);
    item->Add(child.get());
    common::MemoryStorage memory;
    ComPtr<IPersistStorage> persist;
    item->QueryInterface(IID_IPersistStorage, persist.put_void());
    if (FAILED(common::CreateMemoryStorage(memory)) || FAILED(OleSave(persist.get(), memory.storage.get(), FALSE)) ||
        FAILED(memory.storage->Commit(STGC_DEFAULT)))
        std::abort();
    STGMEDIUM m{};
    m.tymed = TYMED_ISTORAGE;
    m.pstg = memory.storage.get();
    std::vector<std::uint8_t> bytes;
    if (FAILED(platform::ui::bytes_of_medium(m, bytes))) std::abort();
    for (std::uint8_t selector = 0; selector < 4; ++selector)
        fuzz::write_seed("item", selector, fuzz::Bytes(bytes));
    item->put_Parent(nullptr);
    item->Clear();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static const fuzz::ScratchFolder scratch("rostel_clipboard");
    scratch.use_private_registry();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(*argc, *argv);
    static platform::ui::ScopedUiService ui(std::make_shared<fuzz::QuietUiService>());
    CoInitialize(nullptr);
    rostelstore::AllowObjectClass(CLSID_Rostel, [](REFIID riid, void** ppv) {
        return rostelstore::CRostel::create_instance(nullptr, riid, ppv);
    });
    // The document's undo engine, made by class identifier, in this process.
    static auto engines = platform::ClassFactory::make(&platform::create_class_instance<revertix::CQCmdProc>);
    DWORD cookie = 0;
    CoRegisterClassObject(CLSID_QCmdProc, engines.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    fuzz::offer_seeds(write_seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const bool overwrite = data[0] & 1;
    const CLIPFORMAT format = rostelstore::CRostelDocument::item_format();
    auto* md = new QMimeData();  // the clipboard takes ownership
    md->setData(platform::ui::clipboard_mime_type(format),
                QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1)));
    QGuiApplication::clipboard()->setMimeData(md);

    if (data[0] & 2) {
        paste_into_document(overwrite);
        return 0;
    }
    ComPtr<IDataObject> board;
    if (FAILED(OleGetClipboard(board.put()))) std::abort();
    FORMATETC f{format, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE};
    STGMEDIUM m{};
    if (board->GetData(&f, &m) != S_OK) return 0;
    if (m.tymed != TYMED_ISTORAGE || !m.pstg) std::abort();
    load_from(m.pstg, overwrite);
    ReleaseStgMedium(&m);
    return 0;
}
