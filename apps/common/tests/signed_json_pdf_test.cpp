// The PDF rendering that travels in a signed JSON file, drawn by a stand-in for the print-form
// view: every page in the Base64 text, no file left behind, and the error of nothing to draw.
#include <common/base64.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "doc_test_support.h"
#include "program_lock.h"
#include "signed_json_pdf.h"

namespace {

namespace fs = std::filesystem;
using namespace apps_common;

// The print-form view's pages as a test wants them: `count` pages of the paper size, each drawn
// as a frame around the page; the pages drawn are recorded.
class FramePages final : public apps_common::ProjectPages {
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

// Installs FramePages as the page source for the life of the object.
class FramePagesInstalled {
public:
    FramePagesInstalled(int count, SIZE paper)
    {
        // The rendering is one of the program's whole operations: the section must be usable.
        if (!apps_common::g_csGlobal.IsInitialized()) apps_common::g_csGlobal.Initialize();
        auto drawn = drawn_;
        before_ = apps_common::SetProjectPagesSource([count, paper, drawn](IUnknown*) {
            return std::make_unique<FramePages>(count, paper, drawn.get());
        });
    }
    ~FramePagesInstalled() { apps_common::SetProjectPagesSource(std::move(before_)); }
    const std::vector<int>& drawn() const { return *drawn_; }

private:
    std::shared_ptr<std::vector<int>> drawn_ = std::make_shared<std::vector<int>>();
    apps_common::ProjectPagesSource before_;
};

TEST(SignedJsonPdf, EveryPageOfTheProjectIsInTheBase64Pdf)
{
    veltax_test::Scratch scratch("pdf");
    veltax_test::TempFolder temp(scratch.path());
    FramePagesInstalled pages(3, SIZE{4200, 2970});
    int project = 0;
    auto* unknown = reinterpret_cast<IUnknown*>(&project);  // only handed through to the source

    const std::string text = BuildViewPdfBase64(unknown);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    const auto bytes = common::Base64Decode(text);
    const fs::path pdf = scratch.path() / "view.pdf";
    std::ofstream(pdf, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_EQ(veltax_test::pdf_pages(pdf), 3);
    EXPECT_EQ(pages.drawn(), (std::vector<int>{1, 2, 3}));
    // Only the decoded copy is left: the rendering's temporary file went.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 1);
}

TEST(SignedJsonPdf, NothingToDrawGivesNoFileAndEmptyText)
{
    veltax_test::Scratch scratch("nopdf");
    veltax_test::TempFolder temp(scratch.path());
    const ProjectPagesSource before = SetProjectPagesSource({});
    int project = 0;
    const PdfRendering r = PrintProjectToPdf(reinterpret_cast<IUnknown*>(&project));
    EXPECT_TRUE(FAILED(r.status));
    EXPECT_EQ(r.error, kPdfExportError);
    EXPECT_EQ(BuildViewPdfBase64(reinterpret_cast<IUnknown*>(&project)), "");
    EXPECT_TRUE(fs::is_empty(scratch.path()));
    SetProjectPagesSource(before);
}

}  // namespace
