// The default project print form: a one-page A4 landscape schedule sheet whose elements, all but
// one line, show the host's system fields, so that the same form prints any project's data.
#include <platform/com/memory.h>
#include <platform/storage/font.h>

#include <array>
#include <tablonstore/ids.h>
#include <tablonstore/itablondocument.h>

#include "host_link.h"
#include "member_objects.h"
#include "meta_form.h"
#include "templex_strings.h"

namespace templex {

using platform::ComPtr;

namespace {

constexpr LONG kPaperWidth = 2970;  // A4 landscape, in 0.1 mm
constexpr LONG kPaperHeight = 2100;

enum class FontUse { none, body, title };

struct Element {
    SHORT type;
    LONG system;
    SHORT field;
    RECT rect;
    bool with_text;  // "%s": the field's text through its own format
    SHORT align;     // 0 left, 1 centred, 2 right; unused without a font
    FontUse font;
};

// The schedule area is the paper less 100 at the sides and 300 at the top and bottom, its top
// moved down a further 200 for the heading block.
constexpr RECT schedule_area()
{
    RECT r{0, 0, kPaperWidth, kPaperHeight};
    r.left += 100;
    r.right -= 100;
    r.top += 300;
    r.bottom -= 300;
    r.top += 200;
    return r;
}

// In drawing order, the first lowest.
constexpr std::array<Element, 16> kElements{{
    {10, 1, 0, schedule_area(), false, 0, FontUse::none},
    {8, 1, 2, {0, 100, 2970, 200}, true, 1, FontUse::title},
    {8, 1, 3, {100, 200, 1485, 250}, true, 0, FontUse::body},
    {9, 1, 4, {350, 300, 1485, 350}, false, 0, FontUse::body},
    {9, 1, 5, {350, 350, 1485, 400}, false, 0, FontUse::body},
    // The page field reaches 35 mm in from the right margin, 10 mm more than the layout it comes
    // from: its words ("＆Page ページ" until a schedule fills them) are right-aligned, and in the
    // installed Mincho face, whose kana are all full width, they are about 31 mm wide; in a 25 mm
    // box the clip cut their beginning off.
    {8, 1, 6, {2520, 100, 2870, 150}, true, 2, FontUse::body},
    {8, 1, 7, {1485, 325, 1785, 375}, true, 0, FontUse::body},
    {8, 1, 8, {100, 1800, 850, 1850}, true, 0, FontUse::body},
    {9, 1, 9, {200, 1875, 850, 1925}, false, 0, FontUse::body},
    {8, 1, 10, {100, 1950, 850, 2000}, true, 0, FontUse::body},
    {8, 1, 11, {1720, 1875, 2620, 1925}, true, 0, FontUse::body},
    {8, 1, 13, {1970, 1800, 2870, 1850}, true, 0, FontUse::body},
    {8, 1, 14, {1970, 1875, 2870, 1925}, true, 0, FontUse::body},
    {8, 1, 15, {1970, 1950, 2870, 2000}, true, 0, FontUse::body},
    {8, 1, 16, {1970, 2000, 2870, 2050}, true, 0, FontUse::body},
    {1, 0, -1, {100, 250, 1485, 250}, false, 0, FontUse::none},
}};

ComPtr<IFontDisp> form_font(LONG points, SHORT weight)
{
    std::u16string face(strings::kFormFontFace);
    FONTDESC desc{};
    desc.cbSizeofstruct = 40;
    desc.lpstrName = face.data();
    desc.cySize.int64 = static_cast<LONGLONG>(points) * 10000;
    desc.sWeight = weight;
    desc.sCharset = 1;  // DEFAULT_CHARSET
    ComPtr<IFontDisp> font;
    if (FAILED(OleCreateFontIndirect(&desc, IID_IFontDisp, font.put_void()))) font.reset();
    return font;
}

// One element made and added to the form; the failure of making it is answered.
HRESULT add_element(ITablonDocument* form, const Element& e, IFontDisp* body, IFontDisp* title)
{
    ComPtr<IQDrawObj> obj;
    if (const HRESULT hr = create_member(CLSID_QDrawObj, obj); FAILED(hr)) return hr;
    obj->put_System(e.system);
    obj->put_SysID(e.field);
    obj->put_Type(e.type);
    RECT rect = e.rect;
    obj->SetPosition(&rect);
    if (e.font != FontUse::none) {
        if (e.with_text) obj->put_Text(platform::Bstr(u"%s").get());
        obj->put_TextAlign(e.align);
        obj->put_TextFont(e.font == FontUse::title ? title : body);
        obj->CreateCache();
    }
    // The form takes over the reference.
    return form->Add(obj.detach());
}

}  // namespace

HRESULT CVeltaMetaForm::create_default_form(IUnknown** ppForm)
{
    if (!ppForm) return E_POINTER;
    ComPtr<IUnknown> made;
    IUnknown* target = *ppForm;
    if (!target) {
        if (FAILED(create_member(CLSID_TablonDocument, made))) return E_FAIL;
        target = made.get();
    }
    ComPtr<ITablonDocument> form;
    if (FAILED(target->QueryInterface(form.put())) || !form) return E_NOINTERFACE;

    IUnknown* self = controlling_unknown();
    form->SetQSysUnknown(self);
    form->put_MetaClass(self);
    form->put_PaperWidth(kPaperWidth);
    form->put_PaperHeight(kPaperHeight);
    const ComPtr<IFontDisp> body = form_font(36, 400);
    const ComPtr<IFontDisp> title = form_font(72, 700);
    // A user whose defaults cannot be read still gets a complete form: one whose system strings,
    // item columns and calendar rows read back from its stream as they were written.
    if (!options_initialised_ && FAILED(InitOptions(nullptr))) init_builtin_options();

    HRESULT closing_line = S_OK;
    for (std::size_t i = 0; i < kElements.size(); ++i) {
        const HRESULT hr = add_element(form.get(), kElements[i], body.get(), title.get());
        if (i + 1 == kElements.size()) closing_line = hr;
    }
    if (made) *ppForm = made.detach();
    if (sysquote_) return link_system_strings();
    return FAILED(closing_line) ? closing_line : S_OK;
}

HRESULT CVeltaMetaForm::link_system_strings()
{
    if (!host_link_) {
        host_link_ = HostLink::make();
        if (!host_link_) return E_OUTOFMEMORY;
        host_link_->attach(static_cast<IQSysObj*>(this));
    }
    return sysquote_->SetQSysUnknown(static_cast<IQSysObj*>(host_link_.get()));
}

}  // namespace templex
