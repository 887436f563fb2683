/*
 * Keeps a label's kinds, offset and size and moves them between packed automation values, the
 * stream record, JSON and the registry defaults. Offsets change their unit on the way: save_stream
 * and json_value scale them with the process-wide screen unit size, load_stream and read_json take
 * them unscaled, and _updateLeader2 has to convert them once afterwards. Clone switches the
 * scaling off for its duration, so a copy needs no such call. Sizes are carried unscaled
 * throughout.
 */
#include "proj_leader.h"

#include <common/stream_io.h>
#include <platform/registry/registry.h>
#include <platform/text/number.h>
#include <platform/ui/service.h>

#include <string>

#include "com_clone.h"
#include "member_access.h"
#include "schedra_strings.h"

namespace schedra {

namespace {

// The three values live in this subkey of whatever key the caller passes in. LeaderType holds the
// frame style and LeaderStyle the leader line.
constexpr const char16_t* kDefaultKey = u"Default";
constexpr const char16_t* kStyleValue = u"LeaderStyle";
constexpr const char16_t* kTypeValue = u"LeaderType";
constexpr const char16_t* kAlignValue = u"LeaderAlign";

// Offsets as written: pixels at the current screen unit size, or as held while cloning.
LONG written_x(LONG x)
{
    // An offset of 50 at a unit width of 20 is written as 10; while cloning it is written as 50.
    return LeaderCloneFlag ? x : MulDiv(x, CurrentScreenUnitWidth, 100);
}
LONG written_y(LONG y)
{
    return LeaderCloneFlag ? y : MulDiv(y, CurrentScreenUnitHeight, 100);
}

// The packed pair of a 32-bit value: low word, high word.
LONG pack(LONG low, LONG high)
{
    // The low word is masked because a negative value would otherwise fill the high word with
    // ones: -5 and 3 give 0x0003FFFB. The shift is done unsigned so that a negative high part is
    // well defined. Parts outside the 16-bit range lose their upper bits.
    return static_cast<LONG>((static_cast<std::uint32_t>(high) << 16) | (static_cast<std::uint32_t>(low) & 0xFFFF));
}

// The low word sign-extended, and the value shifted right arithmetically.
void unpack(LONG value, LONG& low, LONG& high)
{
    // The cast to SHORT brings the sign back: 0x0003FFFB gives low -5 and high 3, the reverse of
    // pack.
    low = static_cast<SHORT>(value & 0xFFFF);
    high = value >> 16;
}

// A putter: the value is kept when it is in range.
HRESULT take(SHORT& field, SHORT value, bool in_range)
{
    // A refused value leaves the field as it was.
    if (!in_range) return E_INVALIDARG;
    field = value;
    return S_OK;
}

// Opens (creating) the "Default" subkey; null when that is not possible.
HKEY open_defaults(LONG_PTR key)
{
    HKEY sub = nullptr;
    // Read access is asked for together with write access because both read_default and
    // write_default use this. Reading therefore also creates the subkey when it is absent. The
    // caller closes the key.
    if (RegCreateKeyEx(reinterpret_cast<HKEY>(key), kDefaultKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &sub,
                       nullptr) != ERROR_SUCCESS)
        return nullptr;
    return sub;
}

// A 32-bit value of the defaults subkey; the default when the subkey cannot be opened, and the
// default with a message when the value cannot be read as four bytes.
DWORD read_default(LONG_PTR key, const char16_t* name, DWORD def)
{
    HKEY sub = open_defaults(key);
    if (!sub) return def;
    // The size goes in as the room available and comes back as the bytes stored; a value that is
    // not exactly four bytes long is refused below.
    DWORD value = 0, size = sizeof value;
    const LSTATUS st = RegQueryValueEx(sub, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size);
    RegCloseKey(sub);
    if (st == ERROR_SUCCESS && size == sizeof value) return value;
    std::u16string text(strings::kIntegerValueUnreadable);
    // The message text must contain %s, since replace throws when find does not locate it.
    text.replace(text.find(u"%s"), 2, name);
    AfxMessageBox(text, MB_OK);
    return def;
}

void write_default(LONG_PTR key, const char16_t* name, DWORD value)
{
    HKEY sub = open_defaults(key);
    // Defaults that cannot be stored are skipped silently, and the caller is not told.
    if (!sub) return;
    RegSetValueEx(sub, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(sub);
}

}  // namespace

std::span<const platform::DispMember> CProjLeader::dispatch_table(const IProjLeader*)
{
    using C = CProjLeader;
    using namespace platform;
    static const DispMember table[] = {
        disp_property<&C::get_Align, &C::put_Align>(1, u"Align", VT_I2),
        disp_property<&C::get_FrameStyle, &C::put_FrameStyle>(2, u"FrameStyle", VT_I2),
        disp_property<&C::get_Offset, &C::put_Offset>(3, u"Offset", VT_I4),
        disp_property<&C::get_Style, &C::put_Style>(4, u"Style", VT_I2),
        disp_method<&C::LoadDefaultFromKey>(5, u"LoadDefaultFromKey"),
        disp_method<&C::SaveDefaultFromKey>(6, u"SaveDefaultFromKey"),
        disp_method<&C::Clone>(7, u"Clone", VT_UNKNOWN),
        disp_property<&C::get_Size, &C::put_Size>(8, u"Size", VT_I4),
        disp_method<&C::_updateLeader2>(9, u"_updateLeader2"),
    };
    return table;
}

HRESULT CProjLeader::get_Align(SHORT* pVal)
{
    return answer(v_.align, pVal);
}
HRESULT CProjLeader::put_Align(SHORT newVal)
{
    return take(v_.align, newVal, newVal >= 0 && newVal <= 2);
}
HRESULT CProjLeader::get_FrameStyle(SHORT* pVal)
{
    return answer(v_.frame_style, pVal);
}
HRESULT CProjLeader::put_FrameStyle(SHORT newVal)
{
    // The unsigned cast lets one comparison refuse negative values too: -1 becomes 65535, which is
    // above 4. put_Style uses the same test.
    return take(v_.frame_style, newVal, static_cast<USHORT>(newVal) <= 4);
}
HRESULT CProjLeader::get_Style(SHORT* pVal)
{
    return answer(v_.style, pVal);
}
HRESULT CProjLeader::put_Style(SHORT newVal)
{
    return take(v_.style, newVal, static_cast<USHORT>(newVal) <= 3);
}
HRESULT CProjLeader::get_Offset(LONG* pVal)
{
    // Only 16 bits of each part reach the caller, although the fields are 32 bits wide: an offset
    // of 40000 reads as -25536.
    return answer(pack(v_.offset_x, v_.offset_y), pVal);
}
HRESULT CProjLeader::put_Offset(LONG newVal)
{
    unpack(newVal, v_.offset_x, v_.offset_y);
    return S_OK;
}
HRESULT CProjLeader::get_Size(LONG* pVal)
{
    return answer(pack(v_.size_cx, v_.size_cy), pVal);
}
HRESULT CProjLeader::put_Size(LONG newVal)
{
    unpack(newVal, v_.size_cx, v_.size_cy);
    return S_OK;
}

HRESULT CProjLeader::_updateLeader2()
{
    const LONG w = CurrentScreenUnitWidth, h = CurrentScreenUnitHeight;
    // A unit below 1 cannot be divided by, so the offsets stay in pixels and S_FALSE says so.
    if (w < 1 || h < 1) return S_FALSE;
    // The reverse of written_x: 10 pixels at a unit width of 20 become 50. This must run once for
    // each load, as a second run would turn the 50 into 250.
    v_.offset_x = MulDiv(v_.offset_x, 100, w);
    v_.offset_y = MulDiv(v_.offset_y, 100, h);
    return S_OK;
}

HRESULT CProjLeader::LoadDefaultFromKey(LONG_PTR hKey)
{
    v_.style = static_cast<SHORT>(read_default(hKey, kStyleValue, 0));
    v_.frame_style = static_cast<SHORT>(read_default(hKey, kTypeValue, 1));
    v_.align = static_cast<SHORT>(read_default(hKey, kAlignValue, 1) & 0xFFFF);
    // Offset and size have no stored defaults and start at zero.
    v_.offset_x = v_.offset_y = v_.size_cx = v_.size_cy = 0;
    return S_OK;
}

HRESULT CProjLeader::SaveDefaultFromKey(LONG_PTR hKey)
{
    // Going through LONG keeps the sign in the stored 32 bits, and the cast to SHORT on loading
    // restores the value.
    write_default(hKey, kStyleValue, static_cast<DWORD>(static_cast<LONG>(v_.style)));
    write_default(hKey, kTypeValue, static_cast<DWORD>(static_cast<LONG>(v_.frame_style)));
    write_default(hKey, kAlignValue, static_cast<DWORD>(static_cast<LONG>(v_.align)));
    return S_OK;
}

HRESULT CProjLeader::Clone(IUnknown** ppUnk)
{
    // The scope object must live across the whole copy, because save_stream reads the flag while
    // the storage is being written. Its destructor restores the former value on every way out.
    LeaderCloneScope cloning;
    return CloneThroughStorage(controlling_unknown(), ppUnk);
}

HRESULT CProjLeader::GetSizeMax(ULARGE_INTEGER* pCbSize)
{
    if (!pCbSize) return E_POINTER;
    pCbSize->QuadPart = 4;
    return S_OK;
}

HRESULT CProjLeader::save_stream(IStream* pStm, BOOL fClearDirty)
{
    // Each kind takes four bits: align 2, style 1 and frame style 3 give 0x0213. The putters keep
    // the kinds at 2, 3 and 4 at most, so they fit, and load_stream takes them apart in the same
    // order.
    const auto kinds =
        static_cast<std::uint16_t>((v_.align << 8) | (v_.style << 4) | v_.frame_style);  // unmasked, as always
    // The order of the writes is the record layout: two bytes of kinds and four 32-bit values, 18
    // bytes in all.
    HRESULT hr = common::write_u16(pStm, kinds);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = common::write_i32(pStm, written_x(v_.offset_x)))) return hr;
    if (FAILED(hr = common::write_i32(pStm, written_y(v_.offset_y)))) return hr;
    if (FAILED(hr = common::write_i32(pStm, v_.size_cx))) return hr;
    if (FAILED(hr = common::write_i32(pStm, v_.size_cy))) return hr;
    // The change mark is cleared only after the last write, so a failed save leaves the leader
    // modified.
    if (fClearDirty) dirty_ = false;
    return S_OK;
}

HRESULT CProjLeader::load_stream(IStream* pStm)
{
    // Everything is read into locals first, so a stream that ends early leaves the leader
    // unchanged.
    std::uint16_t kinds = 0;
    std::int32_t x = 0, y = 0, cx = 0, cy = 0;
    HRESULT hr = common::read_u16(pStm, kinds);
    if (SUCCEEDED(hr)) hr = common::read_i32(pStm, x);
    if (SUCCEEDED(hr)) hr = common::read_i32(pStm, y);
    if (SUCCEEDED(hr)) hr = common::read_i32(pStm, cx);
    if (SUCCEEDED(hr)) hr = common::read_i32(pStm, cy);
    if (FAILED(hr)) return hr;
    // The offsets stay in pixels until _updateLeader2.
    v_ = LeaderValues{static_cast<SHORT>(kinds & 15), static_cast<SHORT>((kinds >> 4) & 15),
                      static_cast<SHORT>((kinds >> 8) & 15), x, y, cx, cy};
    dirty_ = false;
    return S_OK;
}

common::Json CProjLeader::json_value() const
{
    // The frame style travels under the name "type".
    return common::Json{{"type", v_.frame_style},
                        {"style", v_.style},
                        {"align", static_cast<unsigned>(static_cast<USHORT>(v_.align))},
                        {"offset_x", written_x(v_.offset_x)},
                        {"offset_y", written_y(v_.offset_y)},
                        {"size_cx", v_.size_cx},
                        {"size_cy", v_.size_cy}};
}

// Members that are missing take the same defaults as a new LeaderValues, so an empty object gives
// a default leader, and the answer is true in every case.
bool CProjLeader::read_json(common::Json& j)
{
    // Kinds are taken as they come; offsets stay in pixels until _updateLeader2.
    v_ = LeaderValues{static_cast<SHORT>(common::JsonGetInt(j, "type", 1)),
                      static_cast<SHORT>(common::JsonGetInt(j, "style", 0)),
                      static_cast<SHORT>(common::JsonGetInt(j, "align", 1)),
                      common::JsonGetInt(j, "offset_x", 0),
                      common::JsonGetInt(j, "offset_y", 0),
                      common::JsonGetInt(j, "size_cx", 0),
                      common::JsonGetInt(j, "size_cy", 0)};
    InitNew();
    return true;
}

}  // namespace schedra
