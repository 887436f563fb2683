#pragma once
// CTablonImpl (TablonImpl): the display settings of one form view: six switches, the zoom and
// the grid spacing. Its stream form, little-endian:
//   uint32 switch bits (0 Full, 1 Grid, 2 MultiPaper, 3 CenterLine, 4 PrinterOffset,
//          5 CursorPosition), int16 Scale, int32 GridWidth, int32 GridHeight
// Setters neither mark the object dirty nor notify: the writer calls NotifyChanged when it has
// finished its changes.
#include <common/persistent_object.h>
#include <common/release_check.h>
#include <common/xml_face.h>
#include <platform/com/connection.h>
#include <platform/com/dispatch.h>

#include <span>
#include <tablonpreset/ids.h>
#include <tablonpreset/itablonimpl.h>

namespace tablonpreset {

class CTablonImpl
    : public common::PersistentObject<CTablonImpl, platform::DispatchImpl<CTablonImpl, ITablonImpl>,
                                      platform::ConnectionPointContainerImpl<CTablonImpl>,
                                      common::IQReleaseCheckImpl<CTablonImpl>, common::IQXmlImpl<CTablonImpl>> {
public:
    static constexpr const CLSID& kClassId = CLSID_TablonImpl;

    // Grid spacing accepted by the setters, and what a stored value outside the sane ranges
    // reads as (a zero spacing would make the grid loop endless, a zero zoom divide by zero).
    static constexpr LONG kMinGrid = 10, kMaxGrid = 200, kDefaultGrid = 50;
    static constexpr SHORT kMinScale = 10, kMaxScale = 1000, kDefaultScale = 100;

    CTablonImpl();

    static std::span<const platform::DispMember> dispatch_table(const ITablonImpl*);
    std::span<platform::ConnectionPoint* const> connection_points() { return points_; }

    HRESULT get_Full(LONG* pVal) override { return get(full_, pVal); }
    HRESULT put_Full(LONG newVal) override { return put(full_, newVal); }
    HRESULT get_Grid(LONG* pVal) override { return get(grid_, pVal); }
    HRESULT put_Grid(LONG newVal) override { return put(grid_, newVal); }
    HRESULT get_CenterLine(LONG* pVal) override { return get(center_line_, pVal); }
    HRESULT put_CenterLine(LONG newVal) override { return put(center_line_, newVal); }
    HRESULT get_CursorPosition(LONG* pVal) override { return get(cursor_position_, pVal); }
    HRESULT put_CursorPosition(LONG newVal) override { return put(cursor_position_, newVal); }
    HRESULT get_PrinterOffset(LONG* pVal) override { return get(printer_offset_, pVal); }
    HRESULT put_PrinterOffset(LONG newVal) override { return put(printer_offset_, newVal); }
    HRESULT get_MultiPaper(LONG* pVal) override { return get(multi_paper_, pVal); }
    HRESULT put_MultiPaper(LONG newVal) override { return put(multi_paper_, newVal); }
    HRESULT get_Scale(SHORT* pVal) override { return get(scale_, pVal); }
    HRESULT put_Scale(SHORT newVal) override { return put(scale_, newVal); }
    HRESULT get_GridWidth(LONG* pVal) override { return get(grid_width_, pVal); }
    HRESULT put_GridWidth(LONG newVal) override { return put_grid(grid_width_, newVal); }
    HRESULT get_GridHeight(LONG* pVal) override { return get(grid_height_, pVal); }
    HRESULT put_GridHeight(LONG newVal) override { return put_grid(grid_height_, newVal); }
    HRESULT NotifyChanged() override;

    HRESULT load_stream(IStream* pStm) override;
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override;

private:
    template <typename V> static HRESULT get(const V& value, V* out)
    {
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }
    template <typename V> static HRESULT put(V& value, V newVal)
    {
        value = newVal;
        return S_OK;
    }
    static HRESULT put_grid(LONG& value, LONG newVal);

    LONG full_ = 1, grid_ = 1, center_line_ = 1, cursor_position_ = 1, printer_offset_ = 1, multi_paper_ = 1;
    SHORT scale_ = kDefaultScale;
    LONG grid_width_ = kDefaultGrid, grid_height_ = kDefaultGrid;
    platform::ConnectionPoint notify_;
    platform::ConnectionPoint* points_[1] = {&notify_};
};

}  // namespace tablonpreset
