// Feeds arbitrary text to the print form's JSON readers and bytes to the embedded-data decoders,
// chosen by the first byte: a form document's SetJson, its Post under "form", a draw object's
// SetJson, the decoders of compressed and plain records, and a draw object's edit snapshot
// (ReadDrawObjectSnapshot, UTF-8). A refused text must leave the object exactly as it was; a
// decoder never gives more bytes than it was asked for. The JSON faces take the text as UTF-16
// (little-endian pairs), as their seeds are written.
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>
#include <platform/storage/picture.h>
#include <platform/ui/service.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

#include "draw_object.h"
#include "embedded_data.h"
#include "form_json.h"
#include "fuzz_support.h"
#include "fuzz_ui.h"
#include "tablon_document.h"

namespace {

using platform::ComPtr;
using tablonstore::CQDrawObj;
using tablonstore::CTablonDocument;

std::string json_of(IQJson* face)
{
    platform::Bstr text;
    if (FAILED(face->GetJson(text.put()))) std::abort();
    return common::BstrToUtf8(text.get());
}

ComPtr<CQDrawObj> sample_text()
{
    auto obj = CQDrawObj::make();
    obj->put_Type(tablonstore::kKindText);
    RECT at{10, 10, 200, 40};
    obj->SetPosition(&at);
    obj->put_Text(platform::Bstr(u"見出し").get());
    return obj;
}

// A picture element holding a small PNG picture: its JSON carries the picture's embedded record.
ComPtr<CQDrawObj> sample_picture()
{
    auto obj = CQDrawObj::make();
    obj->put_Type(tablonstore::kKindPicture);
    RECT at{10, 50, 110, 120};
    obj->SetPosition(&at);
    const auto png = fuzz::file_bytes(fuzz::source_path("/platform/gdi/tests/data/shapes.png"));
    ComPtr<IPictureDisp> picture;
    if (auto stm = fuzz::stream_over(png);
        stm && SUCCEEDED(OleLoadPicture(stm.get(), static_cast<LONG>(png.size()), FALSE, IID_IPictureDisp,
                                        picture.put_void())))
        obj->putref_Picture(picture.get());
    return obj;
}

IQJson* json_face(CQDrawObj* obj)
{
    return static_cast<IQJson*>(static_cast<common::IQJsonImpl<CQDrawObj>*>(obj));
}

// A text as the JSON faces' inputs take it: UTF-16, little-endian.
std::string utf16_bytes(const std::string& utf8)
{
    const std::u16string wide = common::Utf8ToU16(utf8);
    std::string out;
    for (char16_t c : wide) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

// An edit snapshot read back into a draw object outside a form (no host to take "doc"): a
// snapshot whose object part does not read leaves the object as it was.
void read_snapshot(fuzz::Bytes bytes)
{
    const auto snapshot = common::Json::parse(fuzz::chars_of(bytes), nullptr, false);
    if (snapshot.is_discarded()) return;
    auto obj = sample_text();
    const std::string before = json_of(json_face(obj.get()));
    if (!tablonstore::ReadDrawObjectSnapshot(static_cast<IQDrawObj*>(obj.get()), snapshot) &&
        json_of(json_face(obj.get())) != before)
        std::abort();
}

ComPtr<CTablonDocument> sample_form()
{
    auto doc = CTablonDocument::make();
    static_cast<ITablonDocument*>(doc.get())->Add(static_cast<IQDrawObj*>(sample_text().detach()));
    return doc;
}

void read_keeps_state(IQJson* face, fuzz::Bytes bytes, bool post)
{
    const std::string before = json_of(face);
    platform::Bstr text(std::u16string_view(fuzz::utf16_of(bytes)));
    HRESULT hr;
    if (post) {
        platform::Bstr key(u"form"), status;
        hr = face->Post(key.get(), text.get(), status.put());
    } else {
        hr = face->SetJson(text.get());
    }
    if (FAILED(hr) && json_of(face) != before) std::abort();
}

void decode(fuzz::Bytes bytes, bool compressed)
{
    if (bytes.size() < 4) return;
    const std::uint64_t size = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (std::uint64_t{bytes[3]} << 24);
    const auto rest = bytes.subspan(4);
    if (compressed) {
        const auto out = tablonstore::DecompressMszip(rest, static_cast<std::size_t>(size));
        if (size && out.size() > size) std::abort();
    }
    const auto text = fuzz::chars_of(rest);
    if (auto fixed = tablonstore::DecodeEmbeddedFixed(text, size, compressed); fixed && fixed->size() != size)
        std::abort();
    std::uint64_t delivered = size;
    tablonstore::DecodeEmbeddedData(text, delivered, compressed);
}

void write_seeds()
{
    auto doc = sample_form();
    const std::string form = json_of(static_cast<IQJson*>(static_cast<common::IQJsonImpl<CTablonDocument>*>(doc.get())));
    fuzz::write_seed("form", 0, utf16_bytes(form));
    fuzz::write_seed("form-post", 1, utf16_bytes(form));
    auto text = sample_text();
    fuzz::write_seed("text", 2, utf16_bytes(json_of(json_face(text.get()))));
    auto picture = sample_picture();
    fuzz::write_seed("picture", 2, utf16_bytes(json_of(json_face(picture.get()))));
    fuzz::write_seed("snapshot-text", 5, tablonstore::WriteDrawObjectSnapshot(static_cast<IQDrawObj*>(text.get())).dump());
    fuzz::write_seed("snapshot-picture", 5,
                     tablonstore::WriteDrawObjectSnapshot(static_cast<IQDrawObj*>(picture.get())).dump());
    const std::string run(5000, 'a');
    const auto packed = tablonstore::CompressMszip(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(run.data()), run.size()));
    std::string framed = {static_cast<char>(0x88), 0x13, 0, 0};
    framed.append(reinterpret_cast<const char*>(packed.data()), packed.size());
    fuzz::write_seed("mszip", 3, std::string_view(framed));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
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
    case 0:
    case 1: {
        auto doc = sample_form();
        auto* face = static_cast<IQJson*>(static_cast<common::IQJsonImpl<CTablonDocument>*>(doc.get()));
        read_keeps_state(face, rest, data[0] % 6 == 1);
        break;
    }
    case 2: {
        auto obj = sample_text();
        auto* face = static_cast<IQJson*>(static_cast<common::IQJsonImpl<CQDrawObj>*>(obj.get()));
        read_keeps_state(face, rest, false);
        break;
    }
    case 3: decode(rest, true); break;
    case 4: decode(rest, false); break;
    case 5: read_snapshot(rest); break;
    }
    return 0;
}
