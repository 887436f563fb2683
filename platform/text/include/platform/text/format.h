#pragma once
// A printf-style formatter for patterns that come from outside (files, the registry, the user).
//
// The pattern is never handed to printf. Each argument is consumed by the next conversion of
// its kind, in order; a conversion that does not match the next argument's kind, or that comes
// when no argument is left, is copied as text, as is every directive we do not accept ("%n",
// "%*d", "%p", widths or precisions above 512 ...). "%%" gives "%".
//
// Accepted conversions, with flags "-+ #0", a width and a precision:
//   integer: d i u x X o, with length h, hh, l, ll, I32, I64 (no length and l are 32-bit as
//            on Windows; u x X o print the unsigned value of that width)
//   double:  f F e E g G, with length l or L (ignored)
//   text:    s ls ws (the argument is UTF-16; a precision limits the code units)
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace platform {

using FormatArg = std::variant<long long, double, std::u16string_view>;

std::u16string format_checked(std::u16string_view pattern, std::span<const FormatArg> args);
// The same, also telling in *well_formed whether every '%' was "%%" or a conversion that took an
// argument (what the C runtime would accept); false when any directive was copied as text.
std::u16string format_checked(std::u16string_view pattern, std::span<const FormatArg> args, bool* well_formed);
inline std::u16string format_checked(std::u16string_view pattern, std::initializer_list<FormatArg> args)
{
    return format_checked(pattern, std::span<const FormatArg>(args.begin(), args.size()));
}
std::u16string format_checked(std::u16string_view pattern, long long value);
std::u16string format_checked(std::u16string_view pattern, double value);
std::u16string format_checked(std::u16string_view pattern, std::u16string_view value);
// Overloads that keep integer and text arguments from picking the wrong form.
inline std::u16string format_checked(std::u16string_view pattern, int value)
{
    return format_checked(pattern, static_cast<long long>(value));
}
inline std::u16string format_checked(std::u16string_view pattern, long value)
{
    return format_checked(pattern, static_cast<long long>(value));
}
inline std::u16string format_checked(std::u16string_view pattern, unsigned value)
{
    return format_checked(pattern, static_cast<long long>(value));
}
inline std::u16string format_checked(std::u16string_view pattern, const char16_t* value)
{
    return format_checked(pattern, value ? std::u16string_view(value) : std::u16string_view());
}
inline std::u16string format_checked(std::u16string_view pattern, const std::u16string& value)
{
    return format_checked(pattern, std::u16string_view(value));
}

// Fills the placeholders of a message of a string table in one pass over the pattern: "%1" to "%9"
// take the argument of that number, each "%s" the next argument in order, "%%" gives "%"; a
// placeholder without its argument, and every other '%', stays as it is. What an argument brings
// (a path holding "%2" or "%s") is never looked at again.
std::u16string fill_message(std::u16string_view pattern, std::initializer_list<std::u16string_view> args);

}  // namespace platform
