#pragma once
// What the editors' web companion views read from their pages and tell them of the program: a
// page posts one JSON object whose "cmd", "class" and "data" are strings, and the handshake
// answer carries the program's version and the date of its file.
#include <optional>
#include <string>
#include <string_view>

namespace apps_common {

struct WebRequest {
    std::string cmd;
    std::string cls;
    std::string data;
};

// The page's message read; none when it is not one JSON object with the three string members.
std::optional<WebRequest> ReadWebRequest(std::u16string_view text);

struct WebVersionInfo {
    std::u16string version;  // "1.0.0 ビルド番号:100"
    std::u16string date;     // the program file's modification date, "2026年12月15日"
    std::u16string legal;    // the copyright text (empty: the program carries none)
};

// The version block's version and the running program file's date.
WebVersionInfo ProgramVersionInfo();
// The date as the version answer shows it, in local time; empty for a zero time.
std::u16string FormatVersionDate(long long secondsSinceEpoch);

}  // namespace apps_common
