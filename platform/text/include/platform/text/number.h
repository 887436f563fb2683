#pragma once
// Integer arithmetic and number parsing with the rules of the Windows C runtime.
#include <platform/com/types.h>

// (a * b) / c computed in 64 bits and rounded half away from zero; -1 when c is 0 or the
// result does not fit in 32 bits.
int MulDiv(int a, int b, int c);

// Skip leading white space, take an optional sign and decimal digits, stop at the first other
// character; 0 when there are no digits. A value out of range answers the nearest limit of the
// result type (INT_MAX/INT_MIN for _wtoi, the 32-bit LONG limits for _wtol). A null pointer
// answers 0.
int _wtoi(const char16_t* s);
LONG _wtol(const char16_t* s);
long long _wtoi64(const char16_t* s);
// Decimal (and hexadecimal "0x") floating-point text, "inf"/"infinity"/"nan" as the C runtime
// reads them, after leading white space; 0.0 when nothing converts; +/-HUGE_VAL on overflow.
double _wtof(const char16_t* s);
