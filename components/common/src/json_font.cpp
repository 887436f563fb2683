// The JSON form of fonts, over the platform's standard font object.
#include <common/json_forms.h>
#include <common/text_convert.h>
#include <platform/com/memory.h>
#include <platform/storage/font.h>

namespace common {

namespace {

constexpr const char* kDefaultFace = "ＭＳ Ｐ明朝";

}  // namespace

void WriteFontJson(JsonWriter& out, IUnknown* object)
{
    platform::ComPtr<IFont> font;
    if (!object || FAILED(object->QueryInterface(IID_IFont, font.put_void())) || !font) return out.null();
    platform::Bstr name;
    CY size{};
    BOOL bold = FALSE, italic = FALSE, underline = FALSE, strike = FALSE;
    SHORT weight = 0, charset = 0;
    font->get_Name(name.put());
    font->get_Size(&size);
    font->get_Bold(&bold);
    font->get_Italic(&italic);
    font->get_Underline(&underline);
    font->get_Strikethrough(&strike);
    font->get_Weight(&weight);
    font->get_Charset(&charset);
    SHORT height = 0;
    if (FAILED(VarI2FromCy(size, &height))) height = 0;
    out.begin_object();
    out.member("bold", bold != FALSE);
    out.member("chset", charset);
    out.member("face", platform::bstr_view(name.get()));
    out.member("height", height);
    out.member("italic", italic != FALSE);
    out.member("strike", strike != FALSE);
    out.member("under", underline != FALSE);
    out.member("weight", weight);
    out.end_object();
}

Json FontToJson(IUnknown* object)
{
    return JsonTreeOf([object](JsonWriter& out) { WriteFontJson(out, object); });
}

IFontDisp* JsonToFont(const Json& value)
{
    Json source = value;  // the typed reads add missing members; the caller's value stays
    const std::string face = JsonGetString(source, "face", kDefaultFace);
    const bool italic = JsonGetBool(source, "italic", false);
    const bool strike = JsonGetBool(source, "strike", false);
    const bool under = JsonGetBool(source, "under", false);
    const int charset = JsonGetInt(source, "chset", 931);
    const int height = JsonGetInt(source, "height", 18);
    const int weight = JsonGetInt(source, "weight", 400);

    CY size{};
    if (FAILED(VarCyFromI4(height, &size))) return nullptr;
    platform::Bstr name = platform::Bstr::adopt(Utf8ToBstr(face));
    if (!name.get()) return nullptr;
    FONTDESC desc{};
    desc.cbSizeofstruct = 40;
    desc.lpstrName = name.get();
    desc.cySize = size;
    desc.sWeight = static_cast<SHORT>(weight);
    desc.sCharset = static_cast<SHORT>(charset);
    desc.fItalic = italic;
    desc.fUnderline = under;
    desc.fStrikethrough = strike;
    IFontDisp* font = nullptr;
    if (FAILED(OleCreateFontIndirect(&desc, IID_IFontDisp, reinterpret_cast<void**>(&font)))) return nullptr;
    return font;
}

}  // namespace common
