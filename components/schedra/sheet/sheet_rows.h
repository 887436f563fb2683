#pragma once
// Making and copying item rows: what a new row holds, what a copy takes over from its source,
// and how a row is prepared before a reader fills it.
#include <memory>
#include <string>
#include <vector>

#include "sheet_state.h"

namespace schedra {

// A new row: height 1, nothing attached, the window-text colour, ready to be reset by a reader.
std::unique_ptr<SheetItemRow> CreateItemRow();

// Fills `row` from `source`: height, item, copy flags, the line (an independent copy), the texts,
// and the font and colour only when the source asks for them (copy flags bit 0). The hidden flag,
// the format number and the reference stay as the new row had them.
void CopyItemRow(SheetItemRow& row, const SheetItemRow& source);

// Prepares a new row for reading: its line is switched to the extended type and its texts are
// emptied. A copied row is left as it is.
void ResetItemRow(SheetItemRow& row);

void CopyItemRowTexts(SheetItemRow& row, const std::vector<std::u16string>& texts);

// The next member of an enumerator as its identity (IUnknown), or null at the end. Item trees
// hand out their children as bare pointers without a reference; a typed, counted variant is
// taken too and cleared.
platform::ComPtr<IUnknown> NextEnumeratedMember(IEnumVARIANT* members, bool& at_end);

// Switches a line (when it answers IQLine2) to the extended type and refreshes its pens.
void PrepareRowLine(IUnknown* line);

}  // namespace schedra
