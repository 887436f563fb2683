#pragma once
// The property frames of the item columns and their sets: the stock frame over one object (also
// its context) with the given pages and labels. Tests replace the frame.
#include <platform/com/ole.h>

#include <span>
#include <string_view>

namespace presetta {

// Answers the frame's result: S_OK after OK, S_FALSE after Cancel, E_FAIL when the frame
// library cannot be used.
HRESULT ShowFieldFrame(HWND owner, std::u16string_view caption, IUnknown* object, std::span<const CLSID> pages,
                       std::u16string_view color_aliases, std::u16string_view font_aliases);

using FieldFrameFn = HRESULT (*)(HWND owner, std::u16string_view caption, IUnknown* object,
                                 std::span<const CLSID> pages, std::u16string_view color_aliases,
                                 std::u16string_view font_aliases);
// Replaces the frame (nullptr restores the stock one).
void SetFieldFrameForTesting(FieldFrameFn fn);

}  // namespace presetta
