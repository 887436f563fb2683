// Feeds arbitrary bytes to the readers of the line and box objects (their stream forms, their
// JSON and requests), the stock pages' alias lists, the picture page's file load (the file read
// and drawn as the page's preview draws it), and the common helpers that read outside text: the
// font JSON form, the sub-object JSON helpers and the defaults XML file. A refused load leaves
// the object as it was.
#include <common/defaults_xml.h>
#include <common/json_forms.h>
#include <common/json_helpers.h>
#include <common/text_convert.h>
#include <platform/com/runtime.h>
#include <platform/storage/font.h>
#include <platform/ui/service.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "alias_list.h"
#include "common_dialogs.h"
#include "fuzz_support.h"
#include "fuzz_ui.h"
#include "fuzz_surface.h"
#include "q_line.h"
#include "q_line2.h"
#include "picture_page.h"
#include "q_rect2.h"

namespace {

using fuzz::Bytes;
using platform::Bstr;
using platform::ComPtr;

const fuzz::ScratchFolder* g_scratch = nullptr;

template <typename C> ComPtr<IUnknown> create()
{
    ComPtr<IUnknown> object;
    if (FAILED(C::create_instance(nullptr, IID_IUnknown, object.put_void()))) std::abort();
    return object;
}

// Each of the line and box objects.
template <typename Step> void for_each_object(Step step)
{
    step(create<penline::CQLine>());
    step(create<penline::CQRect>());
    step(create<penline::CQLine2>());
    step(create<penline::CQRect2>());
}

Bstr bstr_of(Bytes bytes)
{
    return Bstr::adopt(common::Utf8ToBstr(fuzz::chars_of(bytes)));
}

void load_object(ComPtr<IUnknown> object, Bytes bytes)
{
    auto persist = object.query<IPersistStreamInit>();
    if (!persist) std::abort();
    (void)fuzz::load_keeps_state(*persist, bytes);
}

// SetJson (a refused text leaves the object as it was), then the same text as a request.
void set_json(ComPtr<IUnknown> object, const Bstr& json)
{
    auto face = object.query<IQJson>();
    auto persist = object.query<IPersistStreamInit>();
    if (!persist) std::abort();
    if (!face) return;  // the older box has no JSON face
    const auto before = fuzz::saved(*persist);
    if (FAILED(face->SetJson(json.get())) && fuzz::saved(*persist) != before) std::abort();
    Bstr back, status;
    if (FAILED(face->GetJson(back.put()))) std::abort();
    (void)face->Post(Bstr(u"Attribute").get(), json.get(), status.put());
}

void alias_lists(Bytes bytes)
{
    const Bstr text = bstr_of(bytes);
    (void)stockpage::read_alias_list(text.get(), stockpage::AliasKind::Color);
    (void)stockpage::read_alias_list(text.get(), stockpage::AliasKind::Font);
}

// The font form, and the value handed to a sub-object and read back from it.
void common_json(Bytes bytes)
{
    const auto json = common::Json::parse(fuzz::chars_of(bytes), nullptr, false);
    if (json.is_discarded()) return;
    if (IFontDisp* font = common::JsonToFont(json)) {
        (void)common::FontToJson(font);
        font->Release();
    }
    for_each_object([&](ComPtr<IUnknown> object) {
        (void)common::SubObjectFromJson(object.get(), json);
        try {
            (void)common::JsonFromSubObject(object.get());
        } catch (const common::Json::exception&) {
            std::abort();  // our own objects write JSON that reads back
        }
    });
}

// The defaults file named by the user's registry value.
void defaults_file(Bytes bytes)
{
    const std::u16string path = g_scratch->write("defaults.xml", bytes);
    platform::RegKey key;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\QUELLARCorp\\Velta-X\\Default", 0, nullptr, 0, KEY_ALL_ACCESS,
                       nullptr, key.put(), nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueEx(key.get(), u"XmlFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                  static_cast<DWORD>((path.size() + 1) * sizeof(char16_t)));
    common::DefaultsXmlOpener opener;
    if (opener.OpenDefaultsXmlDocument() && opener.document()) {
        Bstr xml;
        opener.document()->get_xml(xml.put());
    }
}

// A picture file chosen on the picture page: loaded, then drawn into the page's preview frame.
// A file that does not load leaves no picture behind.
void picture_file(Bytes bytes)
{
    const std::u16string path = g_scratch->write("picture.bmp", bytes);
    ComPtr<IPictureDisp> picture;
    const HRESULT hr = stockpage::load_picture_file(path, picture.put());
    if (FAILED(hr) != !picture) std::abort();
    if (!picture) return;
    const fuzz::Surface surface(180);
    (void)stockpage::draw_picture_preview(surface.dc(), RECT{0, 0, 170, 171}, picture.get());
}

// A bitmap file of width x height pixels, 24 bits, rows padded to four bytes.
std::vector<std::uint8_t> bitmap_file(int width, int height)
{
    const int row = (width * 3 + 3) & ~3;
    const auto put32 = [](std::vector<std::uint8_t>& out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    std::vector<std::uint8_t> out = {'B', 'M'};
    put32(out, static_cast<std::uint32_t>(54 + row * height));
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, static_cast<std::uint32_t>(height));
    put32(out, 1 | (24u << 16));
    for (int i = 0; i < 6; ++i)
        put32(out, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < row; ++x)
            out.push_back(static_cast<std::uint8_t>(x * 37 + y * 11));
    return out;
}

// The stream and JSON forms of each object, an alias list and a font's JSON.
void write_seeds()
{
    std::uint8_t selector = 0;
    for_each_object([&](ComPtr<IUnknown> object) {
        const std::string name = "object" + std::to_string(selector);
        fuzz::write_seed(name, selector++, fuzz::saved(*object.query<IPersistStreamInit>()));
        const auto face = object.query<IQJson>();
        if (!face) return;
        Bstr json;
        face->GetJson(json.put());
        fuzz::write_seed(name + "-json", 4, common::BstrToUtf8(json.get()));
        fuzz::write_seed(name + "-sub", 6, common::BstrToUtf8(json.get()));
    });
    fuzz::write_seed("aliases", 5,
                     std::string_view(R"([{"key":"ForeColor","alias":"文字色"},{"key":"Font","alias":"書体"}])"));
    FONTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    desc.lpstrName = const_cast<LPOLESTR>(u"Sans");
    desc.cySize.int64 = 120000;
    desc.sWeight = 700;
    ComPtr<IUnknown> font;
    if (FAILED(OleCreateFontIndirect(&desc, IID_IUnknown, font.put_void()))) std::abort();
    fuzz::write_seed("font", 6, common::FontToJson(font.get()).dump());
    // Picture files: a square bitmap (turned in the preview), an oblong one, and the pictures
    // and metafiles of the drawing layer's fixtures.
    fuzz::write_seed("square.bmp", 8, Bytes(bitmap_file(4, 4)));
    fuzz::write_seed("oblong.bmp", 8, Bytes(bitmap_file(5, 2)));
    for (const char* name : {"shapes.png", "pens.png", "small.emf"})
        fuzz::write_seed(name, 8,
                         Bytes(fuzz::file_bytes(std::string(fuzz::source_path("/platform/gdi/tests/data/")) + name)));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static const fuzz::ScratchFolder scratch("components");
    g_scratch = &scratch;
    scratch.use_private_registry();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static platform::ui::ScopedUiService ui(std::make_shared<fuzz::QuietUiService>());
    CoInitialize(nullptr);
    fuzz::offer_seeds(write_seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzz::split(data, size);
    if (!input) return 0;
    const Bytes bytes = input->rest;
    switch (input->first % 9) {
    case 0: load_object(create<penline::CQLine>(), bytes); break;
    case 1: load_object(create<penline::CQRect>(), bytes); break;
    case 2: load_object(create<penline::CQLine2>(), bytes); break;
    case 3: load_object(create<penline::CQRect2>(), bytes); break;
    case 4: {
        const Bstr json = bstr_of(bytes);
        for_each_object([&](ComPtr<IUnknown> object) { set_json(std::move(object), json); });
        break;
    }
    case 5: alias_lists(bytes); break;
    case 6: common_json(bytes); break;
    case 7: defaults_file(bytes); break;
    case 8: picture_file(bytes); break;
    }
    return 0;
}
