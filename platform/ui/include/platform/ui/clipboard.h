#pragma once
// The clipboard with registered formats over QClipboard. Every format travels under a private
// MIME type of its own, so the suite's programs exchange their formats with each other; text
// formats are also offered as plain text to other programs, and plain text from them reads as
// CF_UNICODETEXT and CF_TEXT (CP932).
#include <platform/com/global.h>
#include <platform/ui/types.h>

using CLIPFORMAT = WORD;

inline constexpr UINT CF_TEXT = 1;
inline constexpr UINT CF_BITMAP = 2;
inline constexpr UINT CF_METAFILEPICT = 3;
inline constexpr UINT CF_OEMTEXT = 7;
inline constexpr UINT CF_DIB = 8;
inline constexpr UINT CF_UNICODETEXT = 13;
inline constexpr UINT CF_ENHMETAFILE = 14;
inline constexpr UINT CF_HDROP = 15;
inline constexpr UINT CF_LOCALE = 16;

// Stable per name within the process (0xC000 and up); names compare without case.
UINT RegisterClipboardFormat(LPCWSTR name);
inline UINT RegisterClipboardFormatW(LPCWSTR name)
{
    return RegisterClipboardFormat(name);
}
int GetClipboardFormatName(UINT format, LPWSTR buffer, int size);

BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// Takes over the block (the clipboard frees it); answers it, or null on failure.
HGLOBAL SetClipboardData(UINT format, HGLOBAL data);
// A block the clipboard owns until it is closed; null when the format is not there.
HGLOBAL GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
int CountClipboardFormats();
UINT EnumClipboardFormats(UINT format);
