/*
 * Keeps one form view's display settings and moves them between callers, memory and a stream.
 * Callers reach the fields through the dispatch table or the interface methods; grid spacings are
 * range-checked when set, the zoom when loaded. Setters change fields silently, so a caller ends a
 * batch of changes with NotifyChanged, which tells the connected sinks once. Saving and loading
 * must agree on field order and widths, because the record holds no names or lengths.
 */
#include "tablon_impl.h"

#include <common/stream_io.h>
#include <platform/com/ole.h>

#include <array>
#include <cstdint>

namespace tablonpreset {

namespace {

// The switches by their bit in the stored word.
constexpr std::uint32_t kFullBit = 0x01, kGridBit = 0x02, kMultiPaperBit = 0x04, kCenterLineBit = 0x08,
                        kPrinterOffsetBit = 0x10, kCursorPositionBit = 0x20;

}  // namespace

CTablonImpl::CTablonImpl() : notify_(static_cast<IConnectionPointContainer*>(this), IID_IPropertyNotifySink) {}

// Automation clients bind to these ids, so an entry must keep its number. The table is static
// because the returned span merely points at it.
std::span<const platform::DispMember> CTablonImpl::dispatch_table(const ITablonImpl*)
{
    using C = CTablonImpl;
    using namespace platform;
    static const DispMember table[] = {
        disp_property<&C::get_Full, &C::put_Full>(1, u"Full", VT_I4),
        disp_property<&C::get_Grid, &C::put_Grid>(2, u"Grid", VT_I4),
        disp_property<&C::get_CenterLine, &C::put_CenterLine>(3, u"CenterLine", VT_I4),
        disp_property<&C::get_CursorPosition, &C::put_CursorPosition>(4, u"CursorPosition", VT_I4),
        disp_property<&C::get_PrinterOffset, &C::put_PrinterOffset>(5, u"PrinterOffset", VT_I4),
        disp_property<&C::get_MultiPaper, &C::put_MultiPaper>(6, u"MultiPaper", VT_I4),
        disp_property<&C::get_Scale, &C::put_Scale>(7, u"Scale", VT_I2),
        disp_property<&C::get_GridWidth, &C::put_GridWidth>(8, u"GridWidth", VT_I4),
        disp_property<&C::get_GridHeight, &C::put_GridHeight>(9, u"GridHeight", VT_I4),
        disp_method<&C::NotifyChanged>(10, u"NotifyChanged"),
    };
    return table;
}

// -1 becomes 4294967295 and fails the upper test, while 10 and 200 themselves pass. A refused
// spacing leaves the field as it was.
HRESULT CTablonImpl::put_grid(LONG& value, LONG newVal)
{
    // Compared unsigned, so negative spacings are refused as well.
    const auto v = static_cast<ULONG>(newVal);
    if (v < static_cast<ULONG>(kMinGrid) || v > static_cast<ULONG>(kMaxGrid)) return E_INVALIDARG;
    value = newVal;
    return S_OK;
}

HRESULT CTablonImpl::NotifyChanged()
{
    // DISPID_UNKNOWN names no single property, so sinks have to reread whatever they show.
    platform::fire_on_changed(notify_, DISPID_UNKNOWN);
    return S_OK;
}

HRESULT CTablonImpl::save_stream(IStream* pStm, BOOL fClearDirty)
{
    if (!pStm) return E_POINTER;
    std::uint32_t bits = 0;
    if (full_) bits |= kFullBit;
    if (grid_) bits |= kGridBit;
    if (multi_paper_) bits |= kMultiPaperBit;
    if (center_line_) bits |= kCenterLineBit;
    if (printer_offset_) bits |= kPrinterOffsetBit;
    if (cursor_position_) bits |= kCursorPositionBit;
    // The record is 4 + 2 + 4 + 4 = 14 bytes. The first failed write ends it, and the object then
    // stays dirty.
    HRESULT hr = common::write_u32(pStm, bits);
    if (SUCCEEDED(hr)) hr = common::write_i16(pStm, scale_);
    if (SUCCEEDED(hr)) hr = common::write_i32(pStm, grid_width_);
    if (SUCCEEDED(hr)) hr = common::write_i32(pStm, grid_height_);
    if (FAILED(hr)) return hr;
    if (fClearDirty) dirty_ = false;
    return S_OK;
}

HRESULT CTablonImpl::load_stream(IStream* pStm)
{
    if (!pStm) return E_POINTER;
    std::uint32_t bits = 0;
    std::int16_t scale = 0;
    // Everything is read into locals first, so a stream that ends here leaves the object
    // unchanged.
    if (HRESULT hr = common::read_u32(pStm, bits); FAILED(hr)) return hr;
    if (HRESULT hr = common::read_i16(pStm, scale); FAILED(hr)) return hr;
    // Records written before the grid spacing was kept end after the zoom: they read as 50 x 50.
    std::array<std::uint8_t, 8> grid{};
    LONG grid_width = kDefaultGrid, grid_height = kDefaultGrid;
    if (SUCCEEDED(common::read_exact(pStm, grid))) {
        // Bytes 32 00 00 00 (hex) give 50. The top byte is widened to unsigned before the shift,
        // since a value of 0x80 or more would not fit a signed int.
        const auto le32 = [&grid](std::size_t at) {
            return static_cast<LONG>(static_cast<std::uint32_t>(grid[at]) | grid[at + 1] << 8 | grid[at + 2] << 16 |
                                     static_cast<std::uint32_t>(grid[at + 3]) << 24);
        };
        grid_width = le32(0);
        grid_height = le32(4);
    }
    // One bad spacing resets both: 60 x 5 loads as 50 x 50.
    if (grid_width < kMinGrid || grid_width > kMaxGrid || grid_height < kMinGrid || grid_height > kMaxGrid)
        grid_width = grid_height = kDefaultGrid;
    if (scale < kMinScale || scale > kMaxScale) scale = kDefaultScale;

    // A set switch reads back as its bit's value.
    full_ = static_cast<LONG>(bits & kFullBit);
    // Bits 0x0A load Grid as 2 and CenterLine as 8, so a switch must be tested for non-zero, not
    // compared with 1.
    grid_ = static_cast<LONG>(bits & kGridBit);
    multi_paper_ = static_cast<LONG>(bits & kMultiPaperBit);
    center_line_ = static_cast<LONG>(bits & kCenterLineBit);
    printer_offset_ = static_cast<LONG>(bits & kPrinterOffsetBit);
    cursor_position_ = static_cast<LONG>(bits & kCursorPositionBit);
    scale_ = scale;
    grid_width_ = grid_width;
    grid_height_ = grid_height;
    dirty_ = false;
    return S_OK;
}

}  // namespace tablonpreset
