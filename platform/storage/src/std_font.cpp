// The standard font object.
#include <platform/gdi/api.h>
#include <platform/storage/font.h>
#include <platform/text/convert.h>

#include <cmath>
#include <vector>

#include "builtin_classes.h"
#include "object_out.h"

namespace platform::storage_detail {
namespace {

// OleCreateFontIndirect compares the caller's cbSizeofstruct with this size, so a layout change
// must stop the build rather than make it refuse callers' structures.
static_assert(sizeof(FONTDESC) == 40, "FONTDESC keeps its documented 64-bit size");

// The persisted form: version byte 1, 16-bit charset, flag byte, 16-bit weight, 32-bit height
// in ten-thousandths of a point, face-name length byte, then the face name.
constexpr std::uint8_t kVersion = 0x01;
// Bit 0 of the flag byte mirrors the weight: set for a bold weight, so a reader that looks at the
// flag alone sees the same boldness as one that looks at the weight.
constexpr std::uint8_t kFlagBold = 0x01;
// The style bits combine freely: italic with strikethrough is 0x02 | 0x08 = 0x0A.
constexpr std::uint8_t kFlagItalic = 0x02;
constexpr std::uint8_t kFlagUnderline = 0x04;
constexpr std::uint8_t kFlagStrikethrough = 0x08;
constexpr SHORT kNormal = 400;
constexpr SHORT kBold = 700;
// Weights above the midpoint of normal (400) and bold (700) read as bold.
constexpr bool is_bold_weight(SHORT w)
{
    // The comparison is strict, so 550 still reads as normal and 551 as bold.
    return w > 550;
}
// Largest height the persisted form holds: 65535 points.
constexpr LONGLONG kMaxSize = 655350000;
// The face name is stored whole as far as its length byte reaches; longer names are cut there.
constexpr std::size_t kMaxFaceBytes = 255;

// Everything that describes a font, kept apart from the object so that Clone can copy it whole and
// Load can fill a separate one before replacing the current state.
struct FontState {
    std::u16string name;
    // The face's bytes as a stream held them. They are written back while the name is still what
    // they read as, so bytes that make no character survive a save unchanged rather than turning
    // into '?' (and a file saved twice reads the same both times).
    std::string stored_face;
    // Counted in ten-thousandths of a point, so 9 points is 90000.
    CY size{};
    SHORT weight = kNormal;
    SHORT charset = 0;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;

    bool operator==(const FontState& o) const
    {
        // stored_face is left out: two fonts with the same name are equal even if only one was
        // loaded from a stream.
        return name == o.name && size.int64 == o.size.int64 && weight == o.weight && charset == o.charset &&
               italic == o.italic && underline == o.underline && strikethrough == o.strikethrough;
    }
};

// A font object whose state lives in s_, with hfont_ as a GDI font built from it on demand.
// Whatever alters s_ or the ratio must also drop hfont_, or get_hFont would return a font with the
// old look. Property setters do this through change(), while Load and SetRatio do it themselves.
// The same getters and setters serve IFont and the dispatch table.
class StdFont final : public ComObject<StdFont, IFont, DispatchImpl<StdFont, IFontDisp>, IPersistStream> {
public:
    explicit StdFont(FontState s) : s_(std::move(s)) {}
    // The object owns its GDI font, so a handle obtained from get_hFont stops being valid when the
    // object goes.
    ~StdFont() override { drop_hfont(); }

    static std::span<const DispMember> dispatch_table(const IFontDisp*);

    // IFont
    HRESULT get_Name(BSTR* p) override
    {
        if (!p) return E_POINTER;
        *p = bstr_from(s_.name);
        return *p ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT put_Name(BSTR name) override
    {
        // A null BSTR is refused here rather than read as an empty name.
        if (!name) return CTL_E_INVALIDPROPERTYVALUE;
        return change([&] { s_.name = std::u16string(bstr_view(name)); });
    }
    HRESULT get_Size(CY* p) override
    {
        if (!p) return E_POINTER;
        *p = s_.size;
        return S_OK;
    }
    HRESULT put_Size(CY size) override
    {
        // The persisted form holds at most 65535 points.
        if (size.int64 < 0 || size.int64 > kMaxSize) return CTL_E_INVALIDPROPERTYVALUE;
        return change([&] { s_.size = size; });
    }
    HRESULT get_Bold(BOOL* p) override
    {
        if (!p) return E_POINTER;
        *p = bold() ? TRUE : FALSE;
        return S_OK;
    }
    HRESULT put_Bold(BOOL b) override
    {
        // Bold has no field of its own: the setter overwrites the weight. A font of weight 900
        // becomes 700 when Bold is set to TRUE and 400 when set to FALSE.
        return change([&] { s_.weight = b ? kBold : kNormal; });
    }
    HRESULT get_Italic(BOOL* p) override { return get_flag(s_.italic, p); }
    HRESULT put_Italic(BOOL b) override
    {
        return change([&] { s_.italic = b != FALSE; });
    }
    HRESULT get_Underline(BOOL* p) override { return get_flag(s_.underline, p); }
    HRESULT put_Underline(BOOL b) override
    {
        return change([&] { s_.underline = b != FALSE; });
    }
    HRESULT get_Strikethrough(BOOL* p) override { return get_flag(s_.strikethrough, p); }
    HRESULT put_Strikethrough(BOOL b) override
    {
        return change([&] { s_.strikethrough = b != FALSE; });
    }
    HRESULT get_Weight(SHORT* p) override
    {
        if (!p) return E_POINTER;
        *p = s_.weight;
        return S_OK;
    }
    HRESULT put_Weight(SHORT w) override
    {
        // Any weight is taken as it is, and get_Bold follows it from then on.
        return change([&] { s_.weight = w; });
    }
    HRESULT get_Charset(SHORT* p) override
    {
        if (!p) return E_POINTER;
        *p = s_.charset;
        return S_OK;
    }
    HRESULT put_Charset(SHORT c) override
    {
        return change([&] { s_.charset = c; });
    }
    HRESULT get_hFont(HFONT* p) override
    {
        if (!p) return E_POINTER;
        // The font is built at the first request and then reused until a setter, Load or a new
        // ratio drops it.
        if (!hfont_) {
            LOGFONTW lf{};
            // Points to logical units through the ratio (logical units per HIMETRIC).
            const double himetric = static_cast<double>(s_.size.int64) / 10000.0 * 2540.0 / 72.0;
            // With the default ratio, 9 points is 317.5 HIMETRIC, and 317.5 * 96 / 2540 gives 12,
            // stored as -12. A negative height asks GDI for that character height; a positive one
            // would mean the cell height, with internal leading included.
            lf.lfHeight = -static_cast<LONG>(std::lround(himetric * ratio_logical_ / ratio_himetric_));
            lf.lfWeight = s_.weight;
            lf.lfItalic = s_.italic;
            lf.lfUnderline = s_.underline;
            lf.lfStrikeOut = s_.strikethrough;
            lf.lfCharSet = static_cast<BYTE>(s_.charset);
            // Stops one short of LF_FACESIZE, so the zero that lf was initialised with still ends
            // a long name.
            for (std::size_t i = 0; i < s_.name.size() && i + 1 < LF_FACESIZE; ++i)
                lf.lfFaceName[i] = s_.name[i];
            hfont_ = CreateFontIndirectW(&lf);
            // Nothing is cached on failure, so the next call tries again.
            if (!hfont_) return E_FAIL;
        }
        *p = hfont_;
        // The handle stays the object's own: callers must not delete it, and must ask again after
        // changing the font.
        return S_OK;
    }
    HRESULT Clone(IFont** pp) override
    {
        if (!pp) return E_POINTER;
        *pp = nullptr;
        auto c = StdFont::make(s_);
        if (!c) return E_OUTOFMEMORY;
        // The ratio is not part of FontState and has to be copied separately. hfont_ is not
        // copied, as both objects would then delete the same GDI font; the clone builds its own.
        c->ratio_logical_ = ratio_logical_;
        c->ratio_himetric_ = ratio_himetric_;
        return hand_out(std::move(c), pp, E_OUTOFMEMORY);
    }
    HRESULT IsEqual(IFont* other) override
    {
        if (!other) return E_POINTER;
        // The other font is read through its IFont getters, so it need not be a StdFont. Bold is
        // not asked for because the weight already decides it, and the ratio plays no part in
        // equality.
        FontState o;
        Bstr name;
        BOOL i = 0, u = 0, st = 0;
        if (FAILED(other->get_Name(name.put())) || FAILED(other->get_Size(&o.size)) ||
            FAILED(other->get_Weight(&o.weight)) || FAILED(other->get_Charset(&o.charset)) ||
            FAILED(other->get_Italic(&i)) || FAILED(other->get_Underline(&u)) || FAILED(other->get_Strikethrough(&st)))
            return S_FALSE;
        o.name = name.str();
        // Another implementation may return any nonzero value for true, so each flag is reduced to
        // a bool before the comparison.
        o.italic = i != FALSE;
        o.underline = u != FALSE;
        o.strikethrough = st != FALSE;
        return o == s_ ? S_OK : S_FALSE;
    }
    HRESULT SetRatio(LONG cyLogical, LONG cyHimetric) override
    {
        // A zero HIMETRIC value would divide by zero in get_hFont, and a zero logical value would
        // give a height of 0.
        if (cyLogical == 0 || cyHimetric == 0) return E_FAIL;
        // An unchanged ratio keeps the current handle alive. The dirty flag is not touched, since
        // the ratio is never saved.
        if (cyLogical != ratio_logical_ || cyHimetric != ratio_himetric_) {
            ratio_logical_ = cyLogical;
            ratio_himetric_ = cyHimetric;
            drop_hfont();
        }
        return S_OK;
    }
    HRESULT QueryTextMetrics(TEXTMETRICOLE*) override { return E_NOTIMPL; }
    HRESULT AddRefHfont(HFONT h) override { return h && h == hfont_ ? S_OK : E_INVALIDARG; }
    HRESULT ReleaseHfont(HFONT h) override { return h && h == hfont_ ? S_OK : E_INVALIDARG; }
    HRESULT SetHdc(HDC) override { return S_OK; }

    // IPersistStream
    HRESULT GetClassID(CLSID* p) override
    {
        if (!p) return E_POINTER;
        *p = CLSID_StdFont;
        return S_OK;
    }
    // Both results are success codes, so callers must compare with S_OK instead of using
    // SUCCEEDED.
    HRESULT IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
    HRESULT Load(IStream* stm) override;
    HRESULT Save(IStream* stm, BOOL clear_dirty) override;
    HRESULT GetSizeMax(ULARGE_INTEGER* p) override
    {
        if (!p) return E_POINTER;
        // The fixed part is 1 + 2 + 1 + 2 + 4 + 1 = 11 bytes; a five-byte face name makes 16.
        // Using face_bytes here keeps the figure equal to what Save writes.
        p->QuadPart = 11 + face_bytes().size();
        return S_OK;
    }

private:
    bool bold() const { return is_bold_weight(s_.weight); }
    static HRESULT get_flag(bool v, BOOL* p)
    {
        if (!p) return E_POINTER;
        *p = v ? TRUE : FALSE;
        return S_OK;
    }
    // The common path of the property setters. It does not compare old and new values, so setting
    // a property to what it already holds still marks the font dirty and drops the handle.
    template <typename F> HRESULT change(F&& f)
    {
        f();
        dirty_ = true;
        drop_hfont();
        return S_OK;
    }
    void drop_hfont()
    {
        if (hfont_) DeleteObject(reinterpret_cast<HGDIOBJ>(hfont_));
        // Clearing the handle makes repeated calls harmless and tells get_hFont to build a new
        // font.
        hfont_ = nullptr;
    }
    // The face name in the Japanese ANSI code page, cut to the 255 bytes its length byte can
    // count without splitting a double-byte character.
    std::string face_bytes() const
    {
        // The check compares text, so put_Name needs no extra step: a different name makes the
        // stored bytes fail the test, and setting the old name again brings them back into use.
        if (!s_.stored_face.empty() && cp932_to_utf16(s_.stored_face) == s_.name) return s_.stored_face;
        std::string bytes = utf16_to_cp932(s_.name);
        if (bytes.size() > kMaxFaceBytes) {
            // The walk starts at the first byte because a trail byte can have the value of a lead
            // byte, so the bytes near the limit do not show where a character begins. With 128
            // double-byte characters (256 bytes), the step from 254 would reach 256, so the cut
            // stays at 254.
            std::size_t cut = 0;
            for (std::size_t i = 0; i < bytes.size();) {
                const std::size_t n = is_cp932_lead_byte(static_cast<unsigned char>(bytes[i])) ? 2 : 1;
                if (i + n > kMaxFaceBytes) break;
                i += n;
                cut = i;
            }
            bytes.resize(cut);
        }
        return bytes;
    }

    FontState s_;
    bool dirty_ = false;
    LONG ratio_logical_ = 96;     // logical units per inch of the screen
    LONG ratio_himetric_ = 2540;  // HIMETRIC units per inch
    // Null until get_hFont needs it; owned by this object.
    HFONT hfont_ = nullptr;
};

std::span<const DispMember> StdFont::dispatch_table(const IFontDisp*)
{
    using C = StdFont;
    // Static storage keeps the returned span valid after the function ends.
    static const DispMember table[] = {
        disp_property<&C::get_Name, &C::put_Name>(DISPID_FONT_NAME, u"Name", VT_BSTR),
        disp_property<&C::get_Size, &C::put_Size>(DISPID_FONT_SIZE, u"Size", VT_CY),
        disp_property_as<&C::get_Bold, &C::put_Bold, VT_BOOL>(DISPID_FONT_BOLD, u"Bold"),
        disp_property_as<&C::get_Italic, &C::put_Italic, VT_BOOL>(DISPID_FONT_ITALIC, u"Italic"),
        disp_property_as<&C::get_Underline, &C::put_Underline, VT_BOOL>(DISPID_FONT_UNDER, u"Underline"),
        disp_property_as<&C::get_Strikethrough, &C::put_Strikethrough, VT_BOOL>(DISPID_FONT_STRIKE, u"Strikethrough"),
        disp_property<&C::get_Weight, &C::put_Weight>(DISPID_FONT_WEIGHT, u"Weight", VT_I2),
        disp_property<&C::get_Charset, &C::put_Charset>(DISPID_FONT_CHARSET, u"Charset", VT_I2),
    };
    return table;
}

HRESULT StdFont::Load(IStream* stm)
{
    if (!stm) return E_POINTER;
    // Offsets: 0 version, 1-2 charset, 3 flags, 4-5 weight, 6-9 height, 10 name length. Multi-byte
    // values are stored low byte first.
    std::uint8_t head[11];
    ULONG got = 0;
    HRESULT hr = stm->Read(head, sizeof head, &got);
    if (FAILED(hr)) return hr;
    if (got != sizeof head || head[0] != kVersion) return E_FAIL;
    // Filled apart from s_, so a failure further down leaves the font as it was, though the stream
    // has already moved on.
    FontState s;
    s.charset = static_cast<SHORT>(head[1] | (head[2] << 8));
    const std::uint8_t flags = head[3];
    s.weight = static_cast<SHORT>(head[4] | (head[5] << 8));
    // Each byte is widened to unsigned before shifting, so a high top byte cannot turn the height
    // negative. The bytes 90 5F 01 00 give 90000, or 9 points.
    s.size.int64 = static_cast<LONGLONG>(
        static_cast<std::uint32_t>(head[6]) | (static_cast<std::uint32_t>(head[7]) << 8) |
        (static_cast<std::uint32_t>(head[8]) << 16) | (static_cast<std::uint32_t>(head[9]) << 24));
    s.italic = flags & kFlagItalic;
    s.underline = flags & kFlagUnderline;
    s.strikethrough = flags & kFlagStrikethrough;
    // A bold weight is bold whatever the flag says (earlier files left the bit clear); a set bold
    // bit over a normal weight makes the font bold, so weight and flag agree after the load. The
    // unused high bits are ignored.
    if ((flags & kFlagBold) && !is_bold_weight(s.weight)) s.weight = kBold;
    // The length byte allows 0 to 255; with 0 the second read is skipped and the name is empty.
    std::string face(head[10], '\0');
    if (!face.empty()) {
        if (FAILED(hr = stm->Read(face.data(), static_cast<ULONG>(face.size()), &got))) return hr;
        if (got != face.size()) return E_FAIL;
    }
    // The name must be converted before the next line moves the bytes away.
    s.name = cp932_to_utf16(face);
    s.stored_face = std::move(face);
    s_ = std::move(s);
    // The state now matches the stream, so the font counts as unchanged.
    dirty_ = false;
    drop_hfont();
    return S_OK;
}

HRESULT StdFont::Save(IStream* stm, BOOL clear_dirty)
{
    if (!stm) return E_POINTER;
    const std::string face = face_bytes();
    std::vector<std::uint8_t> b;
    b.reserve(11 + face.size());
    // Nothing is lost by narrowing: the setters stop at 655350000 and Load takes the height from
    // 32 bits.
    const auto size = static_cast<std::uint32_t>(s_.size.int64);
    const std::uint8_t flags =
        static_cast<std::uint8_t>((bold() ? kFlagBold : 0) | (s_.italic ? kFlagItalic : 0) |
                                  (s_.underline ? kFlagUnderline : 0) | (s_.strikethrough ? kFlagStrikethrough : 0));
    // Must follow the offsets that Load reads. The name length fits its byte because face_bytes
    // returns either a name cut to 255 bytes or one that Load read under the same limit.
    b.insert(b.end(), {kVersion, static_cast<std::uint8_t>(s_.charset), static_cast<std::uint8_t>(s_.charset >> 8),
                       flags, static_cast<std::uint8_t>(s_.weight), static_cast<std::uint8_t>(s_.weight >> 8),
                       static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8),
                       static_cast<std::uint8_t>(size >> 16), static_cast<std::uint8_t>(size >> 24),
                       static_cast<std::uint8_t>(face.size())});
    b.insert(b.end(), face.begin(), face.end());
    ULONG put = 0;
    HRESULT hr = stm->Write(b.data(), static_cast<ULONG>(b.size()), &put);
    if (FAILED(hr)) return hr;
    // A short write is an error even when the stream reports success, and the font then stays
    // dirty.
    if (put != b.size()) return STG_E_MEDIUMFULL;
    // A caller that saves a copy elsewhere passes FALSE, and the font still counts as changed.
    if (clear_dirty) dirty_ = false;
    return S_OK;
}

}  // namespace

HRESULT create_std_font(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // The font a caller gets without describing one: 9 points at normal weight, with no styles
    // set.
    FontState s;
    s.name = u"ＭＳ Ｐゴシック";
    s.size.int64 = 9 * 10000;
    s.charset = 128;
    auto f = StdFont::make(std::move(s));
    if (!f) return E_OUTOFMEMORY;
    return f->QueryInterface(riid, ppv);
}

}  // namespace platform::storage_detail

HRESULT OleCreateFontIndirect(LPFONTDESC d, REFIID riid, LPVOID* ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // The size must match exactly; a larger structure is refused too.
    if (!d || d->cbSizeofstruct != sizeof(FONTDESC)) return E_INVALIDARG;
    // The same range as put_Size, so a font cannot start with a height that the setter would
    // refuse.
    if (d->cySize.int64 < 0 || d->cySize.int64 > platform::storage_detail::kMaxSize) return E_INVALIDARG;
    platform::storage_detail::FontState s;
    // The text is copied, so the descriptor need not outlive the call; a null name leaves the name
    // empty.
    if (d->lpstrName) s.name = d->lpstrName;
    s.size = d->cySize;
    s.weight = d->sWeight;
    s.charset = d->sCharset;
    s.italic = d->fItalic != FALSE;
    s.underline = d->fUnderline != FALSE;
    s.strikethrough = d->fStrikethrough != FALSE;
    auto f = platform::storage_detail::StdFont::make(std::move(s));
    if (!f) return E_OUTOFMEMORY;
    // If the object lacks the requested interface, the caller gets that error from here.
    return f->QueryInterface(riid, ppv);
}
