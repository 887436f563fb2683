#pragma once
// DrawAttributeSet: the drawing attributes of an activity (and of a layer): two line and two
// box attributes, the bar sizes and three flags. Its stream form:
//
//   u16 mask   0x01 first line, 0x02 second line, 0x04 first box, 0x08 second box present;
//              0x10 IsSlant, 0x20 bar-net flag, 0x40 IsWorkDays
//   [0x01]     the first line's record           [0x02] the second line's record
//   [0x04]     u16 BarHeight1, u16 BarLeft, u16 BarRight, the first box's record
//   [0x08]     u16 BarHeight2, the second box's record
//
// The reader makes the line and box attributes it finds (always of the attribute classes, never
// a class the stream names) and leaves the absent ones as they were.
//
// Its JSON form (DrawAttributeJson): "is_net1", "is_net2", "is_bar1", "is_bar2" (presence),
// "is_slant", "is_barnet", "is_workdays", then "net1"/"net2" (each line's own JSON),
// "barheight1", "barleft", "barright", "bar1" and "barheight2", "bar2" for the present ones.
#include <common/json_text.h>
#include <platform/com/com_ptr.h>
#include <platform/storage/stream.h>

#include <nlohmann/json_fwd.hpp>

#include <penline/iqline2.h>
#include <penline/iqrect2.h>

namespace schedra {

struct DrawAttributeSet {
    platform::ComPtr<IQLine2> line1, line2;
    platform::ComPtr<IQRect2> box1, box2;
    LONG is_slant = 0;
    SHORT bar_height1 = 50;
    SHORT bar_height2 = 50;
    SHORT bar_left = 0;
    SHORT bar_right = 0;
    LONG is_barnet = 0;
    LONG is_workdays = 0;
};

HRESULT SaveDrawAttributes(IStream* stream, const DrawAttributeSet& set, BOOL fClearDirty);
// Reads into `set`; on failure `set` holds what was read before the failing step.
HRESULT LoadDrawAttributes(IStream* stream, DrawAttributeSet& set);

// Whether an attribute of the set has unsaved changes; starting them all clean.
bool DrawAttributesDirty(const DrawAttributeSet& set);
void InitNewDrawAttributes(const DrawAttributeSet& set);

// The attributes' JSON ("renderdata"), written onto a JSON writer or as a value.
void WriteDrawAttributesJson(common::JsonWriter& out, const DrawAttributeSet& set);
nlohmann::json DrawAttributesToJson(const DrawAttributeSet& set);
// Takes the flags; a line whose "is_" flag is set is replaced by a new one (given its member when
// there is one), a box whose flag is set is kept or made and given its sizes and member. An
// attribute whose flag is clear stays as it was.
void DrawAttributesFromJson(const nlohmann::json& j, DrawAttributeSet& set);

}  // namespace schedra
