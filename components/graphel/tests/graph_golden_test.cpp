// Pictures of the graph over a real project, compared with golden PNG files in tests/data with a
// tolerance (fonts may render a little differently). SUITE_UPDATE_GOLDENS=1 rewrites them.
#include <platform/gdi/api.h>
#include <platform/gdi/qt.h>
#include <platform/testing/goldens.h>
#include <platform/testing/paths.h>

#include <QImage>

#include "test_util.h"

namespace graphel_test {
namespace {

class GraphGoldenTest : public ProjectTest {
protected:
    // Two layers of resource "R": the first 4 a slot over slots 0..5, the second 3 over 3..8, so
    // that the stacked chart shows 4, 7 and 3.
    ComPtr<IQGraph> stacked_graph()
    {
        auto a = add_act(layer_.get(), 0, 6, 6);
        set_extension(a.get(), {{"resources", {{{"name", "R"}, {"volume", 4}}}}});
        auto second = add_layer();
        EXPECT_TRUE(second);
        auto b = add_act(second.get(), 3, 9, 6);
        set_extension(b.get(), {{"resources", {{{"name", "R"}, {"volume", 3}}}}});
        auto g = graph();
        g->put_IsReferenceProj(0);
        g->put_ResName(bstr(u"R").get());
        EXPECT_EQ(g->Attach(shown()), S_OK);
        return g;
    }
    QImage paint(IQGraph* g)
    {
        QImage image(480, 240, QImage::Format_RGB32);
        image.fill(Qt::white);
        HDC dc = platform::CreateDCForPaintDevice(&image);
        impl(g)->chart_rect() = RECT{0, 20, 440, 220};
        impl(g)->Draw(dc);
        DeleteDC(dc);
        return image;
    }
    // At most 2 % of the pixels may differ by more than a little from the golden picture.
    static void check_golden(const QImage& got, const char* name)
    {
        const QString path =
            QString::fromStdString(platform::testing::source_path(GRAPHEL_TEST_DATA "/")) + name + ".png";
        if (platform::testing::updating_goldens()) {
            ASSERT_TRUE(got.save(path));
            return;
        }
        QImage want(path);
        ASSERT_FALSE(want.isNull()) << "missing golden " << path.toStdString();
        want = want.convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(want.size(), got.size());
        int differing = 0;
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x) {
                const QRgb a = got.pixel(x, y), b = want.pixel(x, y);
                if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 48)
                    ++differing;
            }
        EXPECT_LE(differing, got.width() * got.height() / 50) << name;
    }
};

TEST_F(GraphGoldenTest, StackedHistogramWithScalesAndLimitLines)
{
    auto g = stacked_graph();
    g->put_DataGage(5);
    g->put_IsShowLowerLimit(1);
    g->put_LowerLimitValue(4);
    g->put_IsShowUpperLimit(1);
    g->put_UpperLimitValue(6);
    check_golden(paint(g.get()), "graph_histogram");
}

TEST_F(GraphGoldenTest, CumulativeLineWithItsPercentageScale)
{
    auto g = stacked_graph();
    g->put_DisplayStyle(0);
    g->put_IsShowValue(1);
    check_golden(paint(g.get()), "graph_cumulative");
}

TEST_F(GraphGoldenTest, TableOfGroupTotals)
{
    auto g = stacked_graph();
    g->put_DisplayStyle(2);
    check_golden(paint(g.get()), "graph_table");
}

}  // namespace
}  // namespace graphel_test
