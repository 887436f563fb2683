// The favourites menu over 2,000 entries in nested folders (40 folders of 25 entries, each with a
// sub-folder of 25 more), built by the helper, beside the favourites manager's load of the same
// folders: the menu adds only its items to the walk.
#include <platform/ui/menu.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <shellmate/favorites.h>

#include "shell_helper.h"

namespace {

QTemporaryDir* g_home = nullptr;

void write_entry(const QString& path, int n)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) std::abort();
    f.write(QStringLiteral("[InternetShortcut]\r\nURL=https://example.org/page%1.html\r\n").arg(n).toUtf8());
}

void make_favourites()
{
    const QString root = g_home->path() + QStringLiteral("/VeltaFavorites");
    int n = 0;
    for (int folder = 0; folder < 40; ++folder) {
        const QString dir = root + QStringLiteral("/folder%1").arg(folder, 2, 10, QLatin1Char('0'));
        const QString sub = dir + QStringLiteral("/inner");
        QDir().mkpath(sub);
        for (int i = 0; i < 25; ++i) {
            write_entry(dir + QStringLiteral("/entry%1.url").arg(i, 2, 10, QLatin1Char('0')), n++);
            write_entry(sub + QStringLiteral("/entry%1.url").arg(i, 2, 10, QLatin1Char('0')), n++);
        }
    }
}

constexpr int kEntries = 2000;

// The entries (items without a sub-menu) of a menu and all its sub-menus.
int menu_entries(HMENU menu)
{
    int entries = 0;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        if (HMENU sub = GetSubMenu(menu, i))
            entries += menu_entries(sub);
        else
            ++entries;
    }
    return entries;
}

// The entries (nodes that are not folders) below a node.
int favourite_entries(const shellmate::CFavorit& node)
{
    int entries = 0;
    for (const auto& child : node.m_lstChildren)
        entries += child->m_bFolder ? favourite_entries(*child) : 1;
    return entries;
}

void BM_FavoritesMenu(benchmark::State& state)
{
    auto helper = shellmate::CSLMShelHelper::make();
    int entries = 0;
    for (auto _ : state) {
        HMENU menu = CreatePopupMenu();
        helper->CreateFavoritesMenu(reinterpret_cast<LONG_PTR>(menu));
        state.PauseTiming();
        entries = menu_entries(menu);
        state.ResumeTiming();
        DestroyMenu(menu);
    }
    state.counters["entries"] = entries;
    // The menu may add its own commands to the favourites, never fewer items than they are.
    if (entries < kEntries) state.SkipWithError("the menu does not hold the 2,000 favourites");
}
BENCHMARK(BM_FavoritesMenu)->Unit(benchmark::kMillisecond);

void BM_FavoritesManagerLoad(benchmark::State& state)
{
    int entries = 0;
    for (auto _ : state) {
        shellmate::ResetFavoriteIds(shellmate::kFirstFavoriteId);
        shellmate::CFavoritesManager user, all;
        user.LoadPath(shellmate::FavoritesFolder(shellmate::kFavoritesUser));
        all.LoadPath(shellmate::FavoritesFolder(shellmate::kFavoritesAllUsers));
        benchmark::DoNotOptimize(user.m_root.m_lstChildren.size());
        state.PauseTiming();
        entries = favourite_entries(user.m_root) + favourite_entries(all.m_root);
        state.ResumeTiming();
    }
    state.counters["entries"] = entries;
    if (entries != kEntries) state.SkipWithError("the manager did not load the 2,000 favourites");
}
BENCHMARK(BM_FavoritesManagerLoad)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    g_home = &home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_DIRS", (home.path() + QStringLiteral("/shared")).toUtf8());
    QApplication app(argc, argv);
    make_favourites();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
