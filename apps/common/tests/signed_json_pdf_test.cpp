// The PDF rendering that travels in a signed JSON file, drawn by a stand-in for the print-form
// view: every page in the Base64 text, no file left behind, and the error of nothing to draw.
#include <common/base64.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "doc_test_support.h"
#include "signed_json_pdf.h"

namespace {

namespace fs = std::filesystem;
using namespace apps_common;

TEST(SignedJsonPdf, EveryPageOfTheProjectIsInTheBase64Pdf)
{
    veltax_test::Scratch scratch("pdf");
    veltax_test::TempFolder temp(scratch.path());
    veltax_test::FramePagesInstalled pages(3, SIZE{4200, 2970});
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
