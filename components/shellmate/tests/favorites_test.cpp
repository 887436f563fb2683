// The favourites manager: folder trees of internet shortcuts read from disk, with the command
// numbering the shell helper's menus share.
#include <platform/com/unknown.h>
#include <platform/testing/process.h>
#include <platform/testing/shared_file.h>
#include <platform/ui/controls.h>
#include <platform/ui/imagelist.h>
#include <platform/ui/window.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

#include <shellmate/favorites.h>
#include "favorites_test_support.h"

using shellmate::CFavorit;
using shellmate::CFavoritesManager;

namespace {

std::vector<std::u16string> favorites_test_names(const CFavorit& node)
{
    std::vector<std::u16string> out;
    for (const auto& c : node.m_lstChildren) out.push_back(c->m_strName);
    return out;
}

}  // namespace

// Favourites folders in a temporary home and system data folder, numbered from the first id.
class FavoritesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folders_.valid());
        shellmate::ResetFavoriteIds(shellmate::kFirstFavoriteId);
    }
    void shortcut(const QString& path, const QString& address) { ASSERT_TRUE(folders_.shortcut(path, address)); }
    void write(const QString& path, const QByteArray& bytes) { ASSERT_TRUE(folders_.write(path, bytes)); }
    void folder(const QString& path) { folders_.folder(path); }
    std::u16string at(const QString& path) const { return folders_.at(path); }

    shellmate_test::FavoritesFolders folders_;
    shellmate_test::FavoritesTestOwner owner_;
};

TEST_F(FavoritesTest, FoldersComeFirstThenShortcutsNamedWithoutTheirExtension)
{
    folder("home/VeltaFavorites/B");
    shortcut("home/VeltaFavorites/A/inner.url", "https://example.org/a");
    shortcut("home/VeltaFavorites/y.url", "https://example.org/y.html");
    shortcut("home/VeltaFavorites/x.url", "https://example.org/x.html");
    shortcut("home/VeltaFavorites/News.URL", "https://news.example.org/");
    write("home/VeltaFavorites/readme.txt", "not a shortcut");
    // A link back up the tree is not followed.
    QFile::link(QString::fromStdU16String(at("home/VeltaFavorites")),
                QString::fromStdU16String(at("home/VeltaFavorites/A/loop")));

    CFavoritesManager manager;
    ASSERT_TRUE(manager.Load(&owner_, shellmate::kFavoritesUser));
    const CFavorit& root = manager.m_root;
    EXPECT_EQ(favorites_test_names(root), (std::vector<std::u16string>{u"A", u"B", u"News", u"x", u"y"}));
    const CFavorit& a = *root.m_lstChildren[0];
    EXPECT_TRUE(a.m_bFolder);
    EXPECT_EQ(a.m_nID, 0);
    EXPECT_EQ(a.m_nImage, shellmate::FavoritesFolderIcon());
    EXPECT_EQ(favorites_test_names(a), std::vector<std::u16string>{u"inner"});
    EXPECT_TRUE(root.m_lstChildren[1]->m_lstChildren.empty());

    // Entries are numbered in the order of the walk, the folder's content where it is met.
    EXPECT_EQ(a.m_lstChildren[0]->m_nID, 3584);
    EXPECT_EQ(root.m_lstChildren[2]->m_nID, 3585);
    EXPECT_EQ(root.m_lstChildren[2]->m_strURL, u"https://news.example.org/");
    EXPECT_EQ(root.m_lstChildren[4]->m_nID, 3587);
    EXPECT_EQ(shellmate::NextFavoriteId(), 3588);

    // Addresses with the same extension share the icon found first.
    EXPECT_EQ(root.m_lstChildren[3]->m_nImage, root.m_lstChildren[4]->m_nImage);
    EXPECT_NE(manager.m_hImageList, nullptr);
    EXPECT_EQ(manager.m_sizeIcon.cx, 16);

    // The tree control shows every node, each item carrying its entry.
    HWND parent = platform::ui::create_window(nullptr, RECT{0, 0, 200, 300}, WS_POPUP, {});
    HWND tree = platform::ui::create_control_px(parent, platform::ui::ControlKind::TreeView, 101, {0, 0, 200, 300}, 0);
    ASSERT_NE(tree, nullptr);
    root.FillTree(tree, TVI_ROOT);
    EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT), 6);
    auto first = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    auto child = reinterpret_cast<HTREEITEM>(
        SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(first)));
    TVITEM item{};
    item.mask = TVIF_PARAM;
    item.hItem = child;
    ASSERT_TRUE(SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(reinterpret_cast<const CFavorit*>(item.lParam), a.m_lstChildren[0].get());
    DestroyWindow(parent);
}

// The images are shared by the whole process and made as entries first need them: an empty folder
// makes none, and the folder's image is the first whichever entry asks first. Run in a process of
// its own, where no image is made yet.
TEST_F(FavoritesTest, ImagesAreMadeAsEntriesNeedThemTheFoldersFirst)
{
    folder("empty");
    shortcut("home/VeltaFavorites/x.url", "https://example.org/x.html");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs the test afresh with a folder of its own, which it removes as it ends.
    const auto leave = [&](int code) {
        folders_.remove_now();
        std::_Exit(code);
    };
    EXPECT_EXIT(
        {
            CFavoritesManager empty;
            empty.LoadPath(at("empty"));
            if (ImageList_GetImageCount(shellmate::FavoritesImageList()) != 0) leave(1);
            CFavoritesManager manager;
            manager.Load(&owner_, shellmate::kFavoritesUser);
            if (manager.m_root.m_lstChildren.size() != 1 || manager.m_root.m_lstChildren[0]->m_nImage != 1)
                leave(2);
            if (shellmate::FavoritesFolderIcon() != 0) leave(3);
            if (ImageList_GetImageCount(shellmate::FavoritesImageList()) != 2) leave(4);
            leave(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(FavoritesTest, LoadingAnswersForTheOwnerAndTheKindNotForTheFolder)
{
    CFavoritesManager manager;
    manager.m_root.m_lstChildren.push_back(std::make_unique<CFavorit>());
    // No shell helper: nothing is loaded.
    EXPECT_FALSE(manager.Load(nullptr, shellmate::kFavoritesUser));
    EXPECT_EQ(manager.m_root.m_lstChildren.size(), 1u);
    // A missing folder: an empty tree, and success.
    EXPECT_TRUE(manager.Load(&owner_, shellmate::kFavoritesUser));
    EXPECT_TRUE(manager.m_root.m_lstChildren.empty());
    EXPECT_EQ(manager.m_root.m_nImage, -1);
    // The desktop's own favourites have no folder here.
    EXPECT_FALSE(manager.Load(&owner_, shellmate::kFavoritesDesktop));
}

TEST_F(FavoritesTest, TheAllUsersFolderIsNumberedOnFromTheUsersOne)
{
    shortcut("home/VeltaFavorites/mine.url", "https://example.org/mine");
    shortcut("shared/QUELLARCorp/Velta-X/VeltaFavorites/ours.url", "https://example.org/ours");
    shortcut("home/VeltaSearches/find.url", "https://search.example.org/?q=%s");

    CFavoritesManager user, all, searches;
    ASSERT_TRUE(user.Load(&owner_, shellmate::kFavoritesUser));
    ASSERT_TRUE(all.Load(&owner_, shellmate::kFavoritesAllUsers));
    EXPECT_EQ(user.m_root.m_lstChildren.at(0)->m_nID, 3584);
    EXPECT_EQ(all.m_root.m_lstChildren.at(0)->m_nID, 3585);
    EXPECT_EQ(all.m_root.m_lstChildren.at(0)->m_strURL, u"https://example.org/ours");

    shellmate::ResetFavoriteIds(shellmate::kFirstSearchId);
    ASSERT_TRUE(searches.Load(&owner_, shellmate::kSearchesUser));
    EXPECT_EQ(searches.m_root.m_lstChildren.at(0)->m_nID, 3840);
}

TEST_F(FavoritesTest, EntriesPastTheirRangeHaveNoCommand)
{
    for (const char* name : {"a.url", "b.url", "c.url"}) shortcut(QStringLiteral("list/") + name, "https://example.org/");
    struct Case {
        int first;
        std::vector<int> ids;
    };
    for (const Case& c : {Case{3838, {3838, 3839, 0}}, Case{4094, {4094, 4095, 0}}}) {
        shellmate::ResetFavoriteIds(c.first);
        CFavoritesManager manager;
        manager.LoadPath(at("list"));
        std::vector<int> ids;
        for (const auto& e : manager.m_root.m_lstChildren) ids.push_back(e->m_nID);
        EXPECT_EQ(ids, c.ids) << c.first;
    }
}

TEST_F(FavoritesTest, ShortcutFilesAndAddressExtensions)
{
    write("s/plain.url", "[InternetShortcut]\nURL=https://example.org/p\n");
    write("s/cased.url", "[DEFAULT]\nBASEURL=https://x/\n[internetshortcut]\nurl = https://example.org/c \n");
    write("s/other.url", "[Other]\nURL=https://example.org/o\n");
    write("s/long.url", "[InternetShortcut]\nURL=" + QByteArray(3000, 'a') + "\n");
    EXPECT_EQ(shellmate::ReadShortcutAddress(at("s/plain.url")), u"https://example.org/p");
    EXPECT_EQ(shellmate::ReadShortcutAddress(at("s/cased.url")), u"https://example.org/c");
    EXPECT_EQ(shellmate::ReadShortcutAddress(at("s/other.url")), u"");
    EXPECT_EQ(shellmate::ReadShortcutAddress(at("s/missing.url")), u"");
    EXPECT_EQ(shellmate::ReadShortcutAddress(at("s/long.url")).size(), 2048u);
    // A long value is cut between characters, never inside a surrogate pair.
    QByteArray emoji = "a";
    for (int i = 0; i < 1500; ++i)
        emoji += "\xF0\x9F\x93\x85";
    write("s/emoji.url", "[InternetShortcut]\nURL=" + emoji + "\n");
    const std::u16string cut = shellmate::ReadShortcutAddress(at("s/emoji.url"));
    EXPECT_EQ(cut.size(), 2047u);
    EXPECT_TRUE(QChar::isLowSurrogate(cut.back()));

    const std::pair<std::u16string, std::u16string> extensions[] = {
        {u"https://example.org/doc.pdf", u".pdf"},
        {u"https://example.org/", u""},
        {u"https://example.org", u".org"},
        {u"https://a.example.org/page", u""},
        {u"file:///c:\\data\\plan.veltax", u".veltax"},
    };
    for (const auto& [address, ext] : extensions) EXPECT_EQ(shellmate::AddressExtension(address), ext);
}

// What is no regular file at an entry file's name (a named pipe whose other end no one opens, a
// folder, a link to a device) reads as no entry, at once; the pipe used to hold the pane up for
// good. Each read runs in a child of its own, so that a read that blocks fails the test instead of
// hanging it.
TEST_F(FavoritesTest, WhatIsNoFileAtAnEntrysNameReadsAsNoEntryAtOnce)
{
    folder("s");
    const QByteArray pipe = QFile::encodeName(QString::fromStdU16String(at("s/pipe")));
    ASSERT_EQ(::mkfifo((pipe + ".url").constData(), 0600), 0);
    ASSERT_EQ(::mkfifo((pipe + ".tool").constData(), 0600), 0);
    folder("s/folder.url");
    folder("s/folder.tool");
    const QByteArray zero = QFile::encodeName(QString::fromStdU16String(at("s/zero")));
    ASSERT_EQ(::symlink("/dev/zero", (zero + ".url").constData()), 0);
    ASSERT_EQ(::symlink("/dev/zero", (zero + ".tool").constData()), 0);
    for (const char* name : {"pipe", "folder", "zero"}) {
        SCOPED_TRACE(name);
        const QString stem = QStringLiteral("s/") + QLatin1String(name);
        EXPECT_EQ(platform::testing::run_in_child([&] {
                      return shellmate::ReadShortcutAddress(at(stem + QStringLiteral(".url"))).empty() &&
                                     !shellmate::ReadToolFile(at(stem + QStringLiteral(".tool")))
                                 ? 0
                                 : 1;
                  }),
                  0);
    }
}

namespace {

// A shortcut or tool file shared under a second name (another user's, as the superuser) is
// written over as every document is saved: the one file under both names, owner and permissions
// kept.
TEST_F(FavoritesTest, WritingOverASharedEntryFileKeepsItsOwnerPermissionsAndOtherNames)
{
    folder("s");
    const struct {
        QString file;
        std::function<bool(const std::u16string&)> save;
        const char* written;
    } cases[] = {
        {QStringLiteral("s/現場.url"),
         [](const std::u16string& p) { return shellmate::WriteShortcutFile(p, u"example.org/new"); },
         "URL=http://example.org/new\r\n"},
        {QStringLiteral("s/edit.tool"),
         [](const std::u16string& p) {
             return shellmate::WriteToolFile(p, {u"/usr/bin/editor", u"-n", u""});
         },
         "Program=/usr/bin/editor\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        platform::testing::SharedFile shared(QFile::encodeName(QString::fromStdU16String(at(c.file))).toStdString(),
                                             "[InternetShortcut]\r\nURL=https://example.org/old\r\n");
        ASSERT_TRUE(c.save(at(c.file)));
        EXPECT_NE(shared.expect_kept().find(c.written), std::string::npos);
    }
}

}  // namespace
