// The browsing page of the navigation bar: the list shows the files of the selected folder whose
// names end with the filter, and shows them again when asked.
#include <platform/ui/window.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_view.h"

using apps_common::CFileView;

namespace {

// A temporary folder with a few files and folders.
class FileViewFolder {
public:
    FileViewFolder()
    {
        for (const char* name : {"a.JSON", "a.json.bak", "b.json", "c.veltax", "notes"})
            touch(name);
        QDir(path()).mkpath("sub.json");
        QDir(path()).mkpath("other");
    }
    QString path() const { return tmp_.path(); }
    std::u16string u16(const QString& rel = {}) const
    {
        return (rel.isEmpty() ? path() : path() + QLatin1Char('/') + rel).toStdU16String();
    }
    void touch(const QString& rel, const QByteArray& bytes = "x")
    {
        QFile f(path() + QLatin1Char('/') + rel);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }

private:
    QTemporaryDir tmp_;
};

HWND file_view_parent()
{
    return platform::ui::create_window(nullptr, RECT{0, 0, 300, 700}, WS_POPUP | WS_VISIBLE, {});
}

using Names = std::vector<std::u16string>;

}  // namespace

TEST(FileViewTest, TheListShowsTheFilesWhoseNamesEndWithTheFilter)
{
    const struct {
        const char16_t* name;
        const char16_t* filter;
        bool shown;
    } cases[] = {
        {u"a.JSON", u".json", true},
        {u"a.json.bak", u".json", false},
        {u"plan.veltax", u".velta", false},
        {u"plan.velta", u".velta", true},
        {u"x", u".*", true},
        {u"json", u".json", false},
        {u"PLAN.PRX", u".prx", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(apps_common::FileMatchesFilter(c.name, c.filter), c.shown)
            << QString::fromUtf16(c.name).toStdString();

    FileViewFolder folder;
    HWND parent = file_view_parent();
    CFileView view;
    ASSERT_TRUE(view.Create(parent, 7));
    view.SetFilter(u".json");
    ASSERT_TRUE(view.SelectPath(folder.u16()));
    EXPECT_EQ(view.current_folder(), folder.u16());
    EXPECT_EQ(view.listed_names(), (Names{u"a.JSON", u"b.json"}));
    // Every file, never a folder (not even one whose name ends with the filter).
    view.SetFilter(u".*");
    EXPECT_EQ(view.listed_names(), (Names{u"a.JSON", u"a.json.bak", u"b.json", u"c.veltax", u"notes"}));
    // A file appears after the list is shown again.
    folder.touch("d.json");
    view.SetFilter(u".json");
    EXPECT_EQ(view.listed_names(), (Names{u"a.JSON", u"b.json", u"d.json"}));

    // A folder that cannot be selected leaves the list empty.
    EXPECT_FALSE(view.SelectPath(folder.u16("missing")));
    EXPECT_TRUE(view.listed_names().empty());
    DestroyWindow(parent);
}

namespace {

// A page hidden at start, as the library page is.
class LaterFileView : public CFileView {
protected:
    bool contents_when_shown() const override { return true; }
};

}  // namespace

// A page made with its contents at its first showing has only its window until then; the filter
// and the folder set meanwhile are what it shows when it first shows (or is asked for them).
TEST(FileViewTest, APageMadeWhenShownKeepsItsFilterAndFolderUntilItFirstShows)
{
    FileViewFolder folder;
    HWND parent = platform::ui::create_window(nullptr, RECT{0, 0, 300, 700}, WS_POPUP, {});
    LaterFileView view;
    ASSERT_TRUE(view.Create(parent, 7));
    ASSERT_TRUE(IsWindow(view.hwnd()));
    EXPECT_TRUE(view.ContentsDue());
    EXPECT_EQ(view.dir_view(), nullptr);
    EXPECT_EQ(view.content_view(), nullptr);
    view.SetFilter(u".json");
    EXPECT_TRUE(view.SelectPath(folder.u16()));
    view.RefreshList();
    EXPECT_TRUE(view.listed_names().empty());

    ShowWindow(parent, SW_SHOW);
    EXPECT_FALSE(view.ContentsDue());
    ASSERT_NE(view.dir_view(), nullptr);
    ASSERT_NE(view.content_view(), nullptr);
    EXPECT_TRUE(view.content_view()->isVisible());
    EXPECT_EQ(view.current_folder(), folder.u16());
    EXPECT_EQ(view.listed_names(), (Names{u"a.JSON", u"b.json"}));
    EXPECT_FALSE(view.SelectPath(folder.u16("missing")));
    DestroyWindow(parent);

    // Asked for before it shows, the page makes them then.
    HWND hidden = platform::ui::create_window(nullptr, RECT{0, 0, 300, 700}, WS_POPUP, {});
    LaterFileView asked;
    ASSERT_TRUE(asked.Create(hidden, 7));
    asked.SetFilter(u".veltax");
    asked.SelectPath(folder.u16());
    asked.EnsureContents();
    EXPECT_FALSE(asked.ContentsDue());
    EXPECT_EQ(asked.listed_names(), (Names{u"c.veltax"}));
    DestroyWindow(hidden);
}
