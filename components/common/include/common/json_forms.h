#pragma once
// The JSON shapes of colours, fonts and dates that every object's JSON form uses:
//   ColorJson {"b","g","r"}
//   FontJson  {"bold","chset","face","height","italic","strike","under","weight"}
//   DateJson  {"day","hour","min","month","sec","year"}
// Members are written in the JSON library's own (sorted) order; readers look them up by name.
// Each shape is written once, onto a JSON writer (json_text.h); the value forms are made from it.
#include <common/json_helpers.h>
#include <common/json_text.h>
#include <platform/com/types.h>

struct IFontDisp;

namespace common {

// The RGB of the colour (a system colour index becomes its present value); all members 0 when
// the colour cannot be translated.
Json ColorToJson(OLE_COLOR color);
void WriteColorJson(JsonWriter& out, OLE_COLOR color);
// red | green << 8 | blue << 16, each taken modulo 256; `def` when a member is missing or not
// a number.
COLORREF JsonToColor(const Json& value, COLORREF def);

// The font of an object that answers IFont; null without one. "height" is the point size
// rounded to an integer, halves to even (10.5 gives 10, 11.5 gives 12).
Json FontToJson(IUnknown* font);
void WriteFontJson(JsonWriter& out, IUnknown* font);
// A new font (the caller owns the reference) from a FontJson; null when it cannot be created.
// Defaults: "ＭＳ Ｐ明朝", 18 points, weight 400, character set 931, no italic, underline or
// strikethrough. Boldness comes from "weight" alone; "bold" is not read.
IFontDisp* JsonToFont(const Json& value);

// Each member from the calendar parts of the date; -1 for every member when the date cannot
// be split.
Json DateToJson(DATE date);
void WriteDateJson(JsonWriter& out, DATE date);
// Members read as integers (defaults 1900-01-01 00:00:00); 0.0 when they make no date.
DATE JsonToDate(const Json& value);

}  // namespace common
