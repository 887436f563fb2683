#pragma once
// What the document tests share: a scratch folder per test, a temporary folder pointed at one,
// and a stand-in for the print-form view that draws one frame per page.
#include <platform/gdi/api.h>
#include <platform/testing/process.h>
#include <platform/testing/temp_folder.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <unistd.h>

#include "program_lock.h"
#include "signed_json_pdf.h"

namespace veltax_test {

// The page count pdfinfo reports for a file (-1 when it reads none).
inline int pdf_pages(const std::filesystem::path& pdf)
{
    const auto info = platform::testing::run_process({"pdfinfo", pdf.string()});
    const std::size_t at = info.output.find("Pages:");
    if (info.exit_code != 0 || at == std::string::npos) {
        ADD_FAILURE() << info.output;
        return -1;
    }
    return std::atoi(info.output.c_str() + at + 6);
}

// The first page's size pdfinfo reports, in whole millimetres (width, height; -1 when it reads
// none).
inline std::pair<int, int> pdf_paper_mm(const std::filesystem::path& pdf)
{
    const auto info = platform::testing::run_process({"pdfinfo", pdf.string()});
    const std::size_t at = info.output.find("Page size:");
    double w = -1, h = -1;
    if (info.exit_code != 0 || at == std::string::npos ||
        std::sscanf(info.output.c_str() + at + 10, " %lf x %lf", &w, &h) != 2) {
        ADD_FAILURE() << info.output;
        return {-1, -1};
    }
    return {static_cast<int>(w * 25.4 / 72 + 0.5), static_cast<int>(h * 25.4 / 72 + 0.5)};
}

// The text pdftotext reads from a PDF, UTF-8, each page ended by a form feed.
inline std::string pdf_text(const std::filesystem::path& pdf)
{
    const auto text = platform::testing::run_process({"pdftotext", "-enc", "UTF-8", pdf.string(), "-"});
    EXPECT_EQ(text.exit_code, 0) << text.output;
    return text.output;
}

// The characters of the radical blocks (U+2E80 to U+2FDF) in a UTF-8 text: where a PDF gives
// back an ideograph drawn with a radical's glyph as the radical, a search for the word fails.
inline std::string radicals_in(const std::string& utf8)
{
    std::string found;
    for (std::size_t i = 0; i + 2 < utf8.size(); ++i) {
        const auto b0 = static_cast<unsigned char>(utf8[i]), b1 = static_cast<unsigned char>(utf8[i + 1]);
        if (b0 == 0xE2 && b1 >= 0xBA && b1 <= 0xBF) found += utf8.substr(i, 3);
    }
    return found;
}

// A folder of its own, removed with everything in it at the end.
class Scratch {
public:
    explicit Scratch(const std::string& name) : folder_("veltax-" + name), path_(folder_.path()) {}
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::u16string file(const std::string& name) const { return (path_ / name).u16string(); }

private:
    platform::testing::TempFolder folder_;
    std::filesystem::path path_;
};

// TMPDIR points at the folder for the life of the object.
class TempFolder {
public:
    explicit TempFolder(const std::filesystem::path& folder)
    {
        if (const char* old = std::getenv("TMPDIR")) old_ = old;
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TempFolder()
    {
        if (old_)
            ::setenv("TMPDIR", old_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

private:
    std::optional<std::string> old_;
};

}  // namespace veltax_test
