#pragma once
// Input-method open and close hints. Opening the input method of a text box lets the user type
// Japanese there; closing it asks the input method for Latin input (Qt::ImhPreferLatin), and
// a window without a context takes no input-method input at all.
#include <platform/ui/types.h>

inline constexpr DWORD NI_COMPOSITIONSTR = 0x0015;
inline constexpr DWORD CPS_COMPLETE = 0x0001;
inline constexpr DWORD CPS_CONVERT = 0x0002;
inline constexpr DWORD CPS_REVERT = 0x0003;
inline constexpr DWORD CPS_CANCEL = 0x0004;

// The window's context (null when the window has none associated).
HIMC ImmGetContext(HWND hwnd);
BOOL ImmReleaseContext(HWND hwnd, HIMC context);
BOOL ImmSetOpenStatus(HIMC context, BOOL open);
BOOL ImmGetOpenStatus(HIMC context);
// Associates a context with the window (null: no input method); answers the previous one.
HIMC ImmAssociateContext(HWND hwnd, HIMC context);
HIMC ImmCreateContext();
BOOL ImmDestroyContext(HIMC context);
// Finishes (CPS_COMPLETE) or drops (CPS_CANCEL) the text being composed.
BOOL ImmNotifyIME(HIMC context, DWORD action, DWORD index, DWORD value);
