// The web companion views' message reading and version answer (see web_request.h).
#include "web_request.h"

#include <platform/text/convert.h>
#include <platform/version.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <ctime>
#include <sys/stat.h>

namespace apps_common {

std::optional<WebRequest> ReadWebRequest(std::u16string_view text)
{
    try {
        // Malformed text, a value that is not an object, a missing member and a member that is not
        // a string all throw types derived from the one caught below. Further members are ignored.
        const nlohmann::json request = nlohmann::json::parse(platform::utf16_to_utf8(text));
        return WebRequest{request.at("cmd").get<std::string>(), request.at("class").get<std::string>(),
                          request.at("data").get<std::string>()};
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

std::u16string FormatVersionDate(long long seconds)
{
    // Zero stands for no date; without this test it would show as a day around the start of 1970.
    if (seconds == 0) return {};
    const std::time_t when = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&when, &local)) return u"Invalid DateTime";
    char date[256];
    // A result of 0 means the text did not fit, and the buffer's contents are then unspecified, so
    // they are not used.
    if (std::strftime(date, sizeof date, "%Y年%m月%d日", &local) == 0) return u"Invalid DateTime";
    return platform::utf8_to_utf16(date);
}

WebVersionInfo ProgramVersionInfo()
{
    WebVersionInfo info;
    const platform::ModuleVersion& block = platform::module_version();
    // Parts that sscanf does not reach keep their zero: "1.2" shows as "1.2.0 ビルド番号:0".
    int parts[4] = {0, 0, 0, 0};
    if (block.has_block && block.file_version) {
        const std::string text = platform::utf16_to_utf8(block.file_version);
        std::sscanf(text.c_str(), "%d.%d.%d.%d", &parts[0], &parts[1], &parts[2], &parts[3]);
    }
    char version[96];
    std::snprintf(version, sizeof version, "%d.%d.%d ビルド番号:%d", parts[0], parts[1], parts[2], parts[3]);
    info.version = platform::utf8_to_utf16(version);
    struct stat file {};
    // On Linux this link leads to the running executable, and stat follows it to the file itself.
    // If it fails, the date stays empty.
    if (::stat("/proc/self/exe", &file) == 0) info.date = FormatVersionDate(file.st_mtime);
    // The program's version block carries no copyright text: the notice stays empty.
    return info;
}

}  // namespace apps_common
