#pragma once
// What the document tests share: a scratch folder per test, a temporary folder pointed at one,
// and a stand-in for the print-form view that draws one frame per page.
#include <platform/gdi/api.h>
#include <platform/testing/process.h>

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

// A folder of its own, removed with everything in it at the end.
class Scratch {
public:
    explicit Scratch(const std::string& name)
        : path_(std::filesystem::temp_directory_path() /
                ("veltax_" + name + "_" + std::to_string(::getpid()) + "_" + std::to_string(++counter())))
    {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~Scratch()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::u16string file(const std::string& name) const { return (path_ / name).u16string(); }

private:
    static int& counter()
    {
        static int n = 0;
        return n;
    }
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

// The print-form view's pages as a test wants them: `count` pages of the paper size, each drawn
// as a frame around the page; the pages drawn are recorded.
class FramePages final : public veltax::ProjectPages {
public:
    FramePages(int count, SIZE paper, std::vector<int>* drawn) : count_(count), paper_(paper), drawn_(drawn) {}
    int PageCount() override { return count_; }
    SIZE PaperSize() override { return paper_; }
    void DrawPage(HDC dc, int page, const RECT& area) override
    {
        drawn_->push_back(page);
        Rectangle(dc, area.left + 100, area.top + 100, area.right - 100, area.bottom - 100);
    }

private:
    int count_;
    SIZE paper_;
    std::vector<int>* drawn_;
};

// Installs FramePages as the program's page source for the life of the object.
class FramePagesInstalled {
public:
    FramePagesInstalled(int count, SIZE paper)
    {
        // The rendering is one of the program's whole operations: the section must be usable.
        if (!veltax::g_csGlobal.IsInitialized()) veltax::g_csGlobal.Initialize();
        auto drawn = drawn_;
        before_ = veltax::SetProjectPagesSource([count, paper, drawn](IUnknown*) {
            return std::make_unique<FramePages>(count, paper, drawn.get());
        });
    }
    ~FramePagesInstalled() { veltax::SetProjectPagesSource(std::move(before_)); }
    const std::vector<int>& drawn() const { return *drawn_; }

private:
    std::shared_ptr<std::vector<int>> drawn_ = std::make_shared<std::vector<int>>();
    veltax::ProjectPagesSource before_;
};

}  // namespace veltax_test
