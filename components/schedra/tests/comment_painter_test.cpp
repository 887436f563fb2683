// The print painter of a comment: its frame, and its text placed by the comment's Align.
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>

#include "comment_support.h"
#include "print_element_painter.h"

namespace schedra_test {
namespace {

TEST_F(CommentTest, ACommentAligned0x201IsMeasuredThenDrawnCentredAtTheBottom)
{
    auto comment = placed(1, 5, 0);
    // The low byte 1 centres the row and the high byte 2 puts the text at the bottom, which
    // becomes DT_CENTER | DT_BOTTOM in the draw call.
    comment->put_Align(0x201);
    comment->put_Text(bstr("note").get());
    comment->put_IsFrame(0);
    comment->put_IsTransparent(1);
    schedra::FormDrawState state;
    state.columnUnitWidth = 10;
    schedra::PrintElementPainter painter(state);
    HDC dc = platform::CreateRecordingDC(400, 400);
    painter.PaintComment(dc, static_cast<IProjComment*>(comment.get()), RECT{0, 0, 4000, 4000});
    const std::string calls = platform::GetRecordedCalls(dc);
    DeleteDC(dc);
    // Both flag searches start at the first DrawTextW of the text. With DT_WORDBREAK 16, DT_CENTER
    // 1 and DT_BOTTOM 8 the drawing uses 25; measuring adds DT_CALCRECT, 1024, which gives 1049.
    const auto measure = calls.find("DrawTextW(\"note\"");
    ASSERT_NE(std::string::npos, measure) << calls;
    EXPECT_NE(std::string::npos, calls.find(", 1049)", measure)) << calls;  // with DT_CALCRECT
    EXPECT_NE(std::string::npos, calls.find(", 25)", measure)) << calls;    // DT_WORDBREAK | DT_CENTER | DT_BOTTOM
    EXPECT_NE(std::string::npos, calls.find("SelectObject(NULL_BRUSH)")) << calls;
}

TEST_F(CommentTest, ACommentWithAnEmptyFrameDrawsNothing)
{
    // Never placed on the layer, so its own frame is empty. The page rectangle is a proper one and
    // cannot be the reason for the empty log.
    auto comment = schedra::CProjComment::make();
    schedra::FormDrawState state;
    schedra::PrintElementPainter painter(state);
    HDC dc = platform::CreateRecordingDC(100, 100);
    painter.PaintComment(dc, static_cast<IProjComment*>(comment.get()), RECT{0, 0, 100, 100});
    EXPECT_EQ("", platform::GetRecordedCalls(dc));
    DeleteDC(dc);
}

TEST_F(CommentTest, ACommentOutsideThePageDrawsNothing)
{
    auto comment = placed(1, 5, 0);
    comment->put_Text(bstr("note").get());
    schedra::FormDrawState state;
    schedra::PrintElementPainter painter(state);
    HDC dc = platform::CreateRecordingDC(100, 100);
    // The comment has a place and a text, but the page rectangle starts at 5000, beyond that
    // place, so not even a setup call may be recorded.
    painter.PaintComment(dc, static_cast<IProjComment*>(comment.get()), RECT{5000, 5000, 6000, 6000});
    EXPECT_EQ("", platform::GetRecordedCalls(dc));
    DeleteDC(dc);
}

}  // namespace
}  // namespace schedra_test
