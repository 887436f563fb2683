#pragma once
// Offscreen pictures of windows and a tolerant image comparison for tests of drawing code.
// Qt-facing: for tests and program shells.
#include <platform/ui/types.h>

#include <QImage>

#include <string>
#include <string_view>

namespace platform::ui {

// The window as it shows now, children included, painted without a display (RGB32).
QImage screenshot(HWND hwnd);

struct ImageTolerance {
    int channel = 0;           // a pixel differs when a colour channel is off by more than this
    long long pixels = 0;      // how many pixels may differ
};

struct ImageComparison {
    bool passed = false;
    bool same_size = false;
    long long differing_pixels = 0;
    int largest_channel_difference = 0;
    std::string actual_path;      // written on failure
    std::string difference_path;  // written on failure
    std::string message;          // what failed, for the test's output
};

// Compares `actual` with `expected`. On failure writes <name>.actual.png, <name>.expected.png
// and <name>.diff.png (differing pixels red over a faded copy of the expected picture) into the
// test output folder: $SUITE_TEST_OUTPUT_DIR, else "image-failures" under the working folder.
ImageComparison compare_images(const QImage& actual, const QImage& expected, const ImageTolerance& tolerance,
                               std::string_view name);

}  // namespace platform::ui
