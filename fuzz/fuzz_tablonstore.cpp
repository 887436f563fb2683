// Feeds arbitrary bytes to the print form's readers, chosen by the first byte: a draw object's
// object stream, its property stream, the form document's stream, a form file, and the property
// storages of a draw object and of the form document (a compound-file image, as the form view's
// paste and undo hand them over). Every reader is run over an object that already holds
// something: a refused load must leave it exactly as it was, and nothing may crash or allocate
// without bound.
#include <common/memory_storage.h>
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>
#include <platform/ui/service.h>
#include <tablonstore/form_file.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "draw_object.h"
#include "fuzz_support.h"
#include "fuzz_ui.h"
#include "tablon_document.h"

namespace {

using platform::ComPtr;
using tablonstore::CQDrawObj;
using tablonstore::CTablonDocument;

// The bytes of an object's stream form, or (property_form) of a draw object's property stream.
template <typename T> std::vector<std::uint8_t> saved(T* object, bool property_form = false)
{
    ComPtr<IStream> stm;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stm.put()))) std::abort();
    HRESULT hr = E_FAIL;
    if constexpr (std::is_same_v<T, CQDrawObj>)
        hr = property_form ? object->SavePropertyStream(stm.get(), FALSE)
                           : static_cast<IPersistStreamInit*>(object)->Save(stm.get(), FALSE);
    else
        hr = static_cast<IPersistStreamInit*>(object)->Save(stm.get(), FALSE);
    if (FAILED(hr)) std::abort();
    STATSTG st{};
    stm->Stat(&st, STATFLAG_NONAME);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.cbSize.QuadPart));
    LARGE_INTEGER start{};
    stm->Seek(start, STREAM_SEEK_SET, nullptr);
    ULONG got = 0;
    if (!bytes.empty()) stm->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &got);
    return bytes;
}

// A text object and a group of two rectangles.
ComPtr<CQDrawObj> sample_text()
{
    auto obj = CQDrawObj::make();
    obj->put_Type(tablonstore::kKindText);
    RECT at{10, 10, 200, 40};
    obj->SetPosition(&at);
    obj->put_Text(platform::Bstr(u"見出し").get());
    return obj;
}

ComPtr<CTablonDocument> sample_form()
{
    auto doc = CTablonDocument::make();
    auto* face = static_cast<ITablonDocument*>(doc.get());
    face->Add(static_cast<IQDrawObj*>(sample_text().detach()));
    auto group = CQDrawObj::make();
    group->put_Type(tablonstore::kKindGroup);
    group->put_RemoveDoc(1);
    for (int i = 0; i < 2; ++i) {
        auto member = CQDrawObj::make();
        member->put_Type(tablonstore::kKindRect);
        group->AddGroupMember(static_cast<IQDrawObj*>(member.detach()));
    }
    face->Add(static_cast<IQDrawObj*>(group.detach()));
    return doc;
}

const fuzz::ScratchFolder& scratch()
{
    static const fuzz::ScratchFolder folder("tablonstore");
    return folder;
}

void load_draw_object(fuzz::Bytes bytes, bool property_form)
{
    auto obj = sample_text();
    const auto before = saved(obj.get());
    auto stm = fuzz::stream_over(bytes);
    const HRESULT hr = property_form ? obj->LoadPropertyStream(stm.get())
                                     : static_cast<IPersistStreamInit*>(obj.get())->Load(stm.get());
    if (FAILED(hr) && saved(obj.get()) != before) std::abort();
}

void load_document(fuzz::Bytes bytes)
{
    auto doc = sample_form();
    const auto before = saved(doc.get());
    auto stm = fuzz::stream_over(bytes);
    if (FAILED(static_cast<IPersistStreamInit*>(doc.get())->Load(stm.get())) && saved(doc.get()) != before)
        std::abort();
}

void load_form_file(fuzz::Bytes bytes)
{
    auto doc = sample_form();
    const auto before = saved(doc.get());
    const std::u16string path = scratch().write("input.lytx", bytes);
    if (FAILED(static_cast<IPersistFile*>(doc.get())->Load(path.c_str(), 0)) && saved(doc.get()) != before)
        std::abort();
}

// The bytes as a compound file, read as the object's property storage.
template <typename T> void load_property_storage(ComPtr<T> object, fuzz::Bytes bytes)
{
    common::MemoryStorage image;
    if (FAILED(common::OpenMemoryStorage(bytes, STGM_SHARE_EXCLUSIVE | STGM_READWRITE, image))) return;
    const auto before = saved(object.get());
    const HRESULT hr = object->LoadProperty(image.storage.get());
    if (FAILED(hr) && saved(object.get()) != before) std::abort();
}

// The image of the object's property storage as it saves it.
template <typename T> std::vector<std::uint8_t> property_storage_of(T* object)
{
    common::MemoryStorage image;
    std::vector<std::uint8_t> bytes;
    if (FAILED(common::CreateMemoryStorage(image)) || FAILED(object->SaveProperty(image.storage.get(), 0)) ||
        FAILED(image.storage->Commit(STGC_DEFAULT)) || FAILED(common::StorageImage(image.bytes.get(), bytes)))
        std::abort();
    return bytes;
}

void write_seeds()
{
    auto text = sample_text();
    fuzz::write_seed("text", 0, fuzz::Bytes(saved(text.get())));
    text->put_ObjVersion(0);
    fuzz::write_seed("text-edition0", 0, fuzz::Bytes(saved(text.get())));
    fuzz::write_seed("text-property", 1, fuzz::Bytes(saved(sample_text().get(), true)));
    ComPtr<IStream> stm;
    CreateStreamOnHGlobal(nullptr, TRUE, stm.put());
    auto doc = sample_form();
    fuzz::write_seed("form", 2, fuzz::Bytes(saved(doc.get())));
    ComPtr<IPersistStorage> storage;
    static_cast<ITablonDocument*>(doc.get())->QueryInterface(IID_IPersistStorage, storage.put_void());
    std::string record;
    if (SUCCEEDED(tablonstore::FormFileRecord(2970, 2100, &tablonstore::kFormMetaClassId, storage.get(), record)))
        fuzz::write_seed("form-file", 3, std::string_view(record));
    fuzz::write_seed("text-property-storage", 4, fuzz::Bytes(property_storage_of(sample_text().get())));
    fuzz::write_seed("form-property-storage", 5, fuzz::Bytes(property_storage_of(sample_form().get())));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Message boxes are answered, neither shown nor kept.
    scratch().use_private_registry();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static platform::ui::ScopedUiService ui(std::make_shared<fuzz::QuietUiService>());
    CoInitialize(nullptr);
    fuzz::offer_seeds(write_seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    switch (data[0] % 6) {
    case 0: load_draw_object(rest, false); break;
    case 1: load_draw_object(rest, true); break;
    case 2: load_document(rest); break;
    case 3: load_form_file(rest); break;
    case 4: load_property_storage(sample_text(), rest); break;
    case 5: load_property_storage(sample_form(), rest); break;
    }
    return 0;
}
