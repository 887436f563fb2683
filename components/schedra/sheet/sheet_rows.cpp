/*
 * Creates, copies and resets the item rows of the sheet and reads members from an enumerator. The
 * reset flag links the steps: CreateItemRow leaves it at 1, so ResetItemRow prepares the line and
 * empties the texts, while CopyItemRow sets it to 0 and so protects the copied content. A copy
 * shares its item with the source but gets its own line and font.
 */
#include "sheet_rows.h"

#include <penline/iqline2.h>
#include <platform/com/color.h>
#include <platform/com/variant.h>

#include "com_clone.h"

namespace schedra {

std::unique_ptr<SheetItemRow> CreateItemRow()
{
    auto row = std::make_unique<SheetItemRow>();
    row->font_color = GetSysColor(COLOR_WINDOWTEXT);
    return row;
}

void PrepareRowLine(IUnknown* line)
{
    platform::ComPtr<IQLine2> face;
    if (!line || FAILED(line->QueryInterface(IID_IQLine2, face.put_void())) || !face) return;
    face->put_IsExType(1);
    face->UpdateCache();
}

platform::ComPtr<IUnknown> NextEnumeratedMember(IEnumVARIANT* members, bool& at_end)
{
    VARIANT v;
    VariantInit(&v);
    ULONG got = 0;
    at_end = !members || members->Next(1, &v, &got) != S_OK || got != 1;
    platform::ComPtr<IUnknown> identity;
    if (at_end) return identity;
    // The identity takes its own reference before the variant is cleared. A bare pointer under
    // another type tag brings no reference, so it must not be released here.
    if (v.punkVal) v.punkVal->QueryInterface(IID_IUnknown, identity.put_void());
    if (v.vt == VT_UNKNOWN || v.vt == VT_DISPATCH) VariantClear(&v);
    return identity;
}

void CopyItemRow(SheetItemRow& row, const SheetItemRow& source)
{
    row.height = source.height;
    row.item = nullptr;
    if (source.item) source.item->QueryInterface(IID_IUnknown, row.item.put_void());
    row.reset_flag = 0;
    row.copy_flags = source.copy_flags;
    row.font = nullptr;
    if (source.copy_flags & 1) {
        CloneFontDisp(source.font.get(), row.font.put());
        row.font_color = source.font_color;
    } else {
        row.font_color = GetSysColor(COLOR_WINDOWTEXT);
    }
    row.line = nullptr;
    if (source.line) CloneThroughStorage(source.line.get(), row.line.put());
    // A null line, left when the source has none, is simply skipped.
    PrepareRowLine(row.line.get());
    row.texts = source.texts;
}

void ResetItemRow(SheetItemRow& row)
{
    if (!row.reset_flag) return;
    PrepareRowLine(row.line.get());
    row.texts.clear();
}

void CopyItemRowTexts(SheetItemRow& row, const std::vector<std::u16string>& texts)
{
    row.texts = texts;
}

}  // namespace schedra
