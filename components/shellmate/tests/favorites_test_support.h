#pragma once
// What the favourites tests share: an owner object for the managers, a temporary folder that
// stands in for the home and the system data folders while a test runs, a popup menu as the user
// sees it, and a clean start for modal loops.
#include <platform/com/unknown.h>
#include <platform/ui/menu.h>
#include <platform/ui/window.h>

#include <QEventLoop>
#include <QTimer>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace shellmate_test {

// Any object will do as the owner: the managers only need one to be there.
class FavoritesTestOwner : public IUnknown {
public:
    HRESULT QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
};

// Points HOME and the system data folders into a temporary folder ("home", "shared") for its
// lifetime; the variables come back as they were.
// A popup menu as the user sees it: each item's text and command, "(grey)" after one that cannot
// be chosen, a sub-menu's items in brackets after ">", "-" for a separator.
inline std::string describe_menu(HMENU menu)
{
    std::string out;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        const platform::ui::Menu::Item* item = platform::ui::find_menu_item(menu, static_cast<UINT>(i), MF_BYPOSITION);
        if (!item) continue;
        if (!out.empty()) out += " ";
        if (item->flags & MF_SEPARATOR) {
            out += "-";
            continue;
        }
        out += QString::fromStdU16String(item->text).toStdString();
        if (item->flags & MF_POPUP) {
            out += ">(" + describe_menu(item->submenu) + ")";
            continue;
        }
        if (item->id) out += "=" + std::to_string(item->id);
        if (item->flags & MF_GRAYED) out += "(grey)";
    }
    return out;
}

// A quit request left by an earlier test's dialog would end the next modal loop at once: what is
// queued goes, and a loop of its own takes the request first.
inline void settle_modal_loops()
{
    platform::ui::pump_messages();
    QEventLoop absorb;
    QTimer::singleShot(0, &absorb, &QEventLoop::quit);
    absorb.exec();
}

class FavoritesFolders {
public:
    FavoritesFolders()
    {
        for (const char* name : {"HOME", "XDG_DATA_DIRS"}) {
            const char* v = std::getenv(name);
            saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
        }
        setenv("HOME", (tmp_.path() + "/home").toUtf8().constData(), 1);
        setenv("XDG_DATA_DIRS", (tmp_.path() + "/shared").toUtf8().constData(), 1);
        QDir().mkpath(tmp_.path() + "/home");
    }
    ~FavoritesFolders()
    {
        for (const auto& [name, value] : saved_)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }
    FavoritesFolders(const FavoritesFolders&) = delete;
    FavoritesFolders& operator=(const FavoritesFolders&) = delete;

    bool valid() const { return tmp_.isValid(); }
    // Removes the folder now: for a child process that ends without unwinding (a death test's).
    void remove_now() { tmp_.remove(); }
    std::u16string at(const QString& rel) const { return (tmp_.path() + QLatin1Char('/') + rel).toStdU16String(); }
    void folder(const QString& rel) const { QDir().mkpath(tmp_.path() + QLatin1Char('/') + rel); }
    // Writes the bytes to the file (below the temporary folder), making its folders.
    bool write(const QString& rel, const QByteArray& bytes) const
    {
        const QString full = tmp_.path() + QLatin1Char('/') + rel;
        QDir().mkpath(QFileInfo(full).path());
        QFile f(full);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
    // A shortcut file holding the address under the section.
    bool shortcut(const QString& rel, const QString& address, const char* section = "InternetShortcut") const
    {
        return write(rel, QStringLiteral("[%1]\r\nURL=%2\r\nIconIndex=0\r\n").arg(QLatin1String(section), address).toUtf8());
    }

private:
    QTemporaryDir tmp_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace shellmate_test
