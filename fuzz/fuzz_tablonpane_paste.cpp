// Feeds arbitrary bytes to the form view's paste as the clipboard's Tablon.Document.1 (read as a
// compound file holding a group of draw objects) on a form that already holds two objects. A
// refused paste must leave the form, the selection and the history as they were; an accepted
// one appends objects, selects them and is taken back whole by one undo. Nothing may crash,
// hang or leak.
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>
#include <platform/ui.h>
#include <platform/ui/clipboard.h>
#include <platform/ui/data_transfer.h>
#include <platform/ui/service.h>

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <tablonstore/ids.h>
#include <vector>

#include "draw_object.h"
#include "fuzz_support.h"
#include "tablon_clipboard.h"
#include "tablon_document.h"
#include "tablon_view.h"

namespace {

using platform::ComPtr;

struct Form {
    ComPtr<ITablonDocument> document;
    ComPtr<ITablonView> view;
};

Form sample()
{
    Form f;
    tablonstore::CTablonDocument::make()->QueryInterface(IID_ITablonDocument, f.document.put_void());
    f.document->put_PaperWidth(2970);
    f.document->put_PaperHeight(2100);
    for (SHORT kind : {4, 8}) {
        ComPtr<IQDrawObj> obj;
        tablonstore::CQDrawObj::make()->QueryInterface(IID_IQDrawObj, obj.put_void());
        RECT r{100 * kind, 200, 100 * kind + 300, 500};
        obj->put_Type(kind);
        obj->SetPosition(&r);
        f.document->Add(obj.detach());  // the form takes the reference
    }
    tablonpane::CTablonView::make()->QueryInterface(IID_ITablonView, f.view.put_void());
    f.view->Attach(f.document.get());
    return f;
}

void offer(std::span<const std::uint8_t> bytes)
{
    ComPtr<IDataObject> data;
    platform::ui::DataCache* cache = nullptr;
    if (FAILED(platform::ui::create_data_object(data.put(), &cache)) || !cache) std::abort();
    STGMEDIUM medium{};
    if (FAILED(platform::ui::medium_of_bytes(bytes.data(), bytes.size(), TYMED_HGLOBAL, medium))) return;
    cache->cache_data(tablonpane::form_clipboard_format(), medium);
    OleSetClipboard(data.get());
    OleFlushClipboard();
}

void write_seeds()
{
    Form f = sample();
    f.view->SelectAll();
    if (FAILED(f.view->DoCopy())) return;
    ComPtr<IDataObject> data;
    OleGetClipboard(data.put());
    FORMATETC format{tablonpane::form_clipboard_format(), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE};
    STGMEDIUM medium{};
    if (!data || FAILED(data->GetData(&format, &medium))) return;
    std::vector<std::uint8_t> bytes;
    platform::ui::bytes_of_medium(medium, bytes);
    ReleaseStgMedium(&medium);
    fuzz::write_seed("two-objects", 0, std::span<const std::uint8_t>(bytes));
    f.view->Detach();
}

SHORT count(ITablonDocument* d)
{
    SHORT n = 0;
    d->GetElemCount(&n);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QApplication app(*argc, *argv);
    CoInitialize(nullptr);
    // Message boxes are answered, never shown.
    static platform::ui::ScopedUiService quiet{std::make_shared<platform::ui::RecordingUiService>()};
    // The view makes its draw objects by class identifier.
    static auto objects = platform::ClassFactory::make(&platform::create_class_instance<tablonstore::CQDrawObj>);
    DWORD cookie = 0;
    CoRegisterClassObject(CLSID_QDrawObj, objects.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    fuzz::offer_seeds(write_seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    Form f = sample();
    offer(std::span<const std::uint8_t>(data + 1, size - 1));
    const HRESULT hr = f.view->DoPaste();
    SHORT selected = 0;
    f.view->get_SelCount(&selected);
    LONG can_undo = 0;
    f.view->get_CanUndo(&can_undo);
    if (FAILED(hr) || count(f.document.get()) == 2) {
        // Nothing pasted: nothing changed.
        if (count(f.document.get()) != 2 || selected != 0 || can_undo) std::abort();
    } else {
        if (selected != count(f.document.get()) - 2 || !can_undo) std::abort();
        f.view->Undo();
        if (count(f.document.get()) != 2) std::abort();
    }
    f.view->Detach();
    return 0;
}
