#include "favorites.h"

#include <platform/ui/imagelist.h>
#include <platform/ui/qt.h>
#include <platform/ui/window.h>

#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QMimeDatabase>
#include <QPixmap>
#include <QSaveFile>
#include <QStandardPaths>

#include <map>

#include "velta_strings.h"

namespace veltax {

namespace {

// Deeper folders than this are not read: a tree no one can browse, and no loop can hang the pane.
constexpr int kFavoritesMaxDepth = 16;
constexpr std::size_t kShortcutAddressMax = 2048;
// A shortcut is a few lines: reading stops after this many bytes, so a huge file costs nothing.
constexpr qint64 kShortcutReadMax = 64 * 1024;
constexpr std::size_t kAddressExtensionMax = 256;
constexpr int kFavoritesIconSize = 16;
constexpr qsizetype kShortcutNameBytesMax = 255 - 4;

int favorites_next_id = kFirstFavoriteId;
int favorites_last_id = kLastFavoriteId;

QString favorites_q(std::u16string_view s)
{
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

std::u16string favorites_u16(const QString& s)
{
    return s.toStdU16String();
}

int favorites_take_id()
{
    if (favorites_next_id > favorites_last_id) return 0;
    return favorites_next_id++;
}

struct FavoritesIcons {
    HIMAGELIST list = nullptr;
    int folder = -1;
    std::map<std::u16string, int> by_extension;
    std::map<QString, int> by_icon_name;  // one image per distinct icon

    HIMAGELIST images()
    {
        if (!list) list = ImageList_Create(kFavoritesIconSize, kFavoritesIconSize, ILC_COLOR32 | ILC_MASK, 8, 8);
        return list;
    }
    int add(const QString& name, const QIcon& icon)
    {
        if (auto it = by_icon_name.find(name); it != by_icon_name.end()) return it->second;
        QImage image(kFavoritesIconSize, kFavoritesIconSize, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        if (!icon.isNull()) image = icon.pixmap(kFavoritesIconSize, kFavoritesIconSize).toImage();
        if (image.isNull() || image.width() != kFavoritesIconSize || image.height() != kFavoritesIconSize) {
            image = QImage(kFavoritesIconSize, kFavoritesIconSize, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
        }
        const int index = platform::ui::image_list_add(images(), image);
        if (index >= 0) by_icon_name.emplace(name, index);
        return index;
    }
};

// Lives as long as the process, as the desktop's own icon list does: the trees of every page
// share it, and nothing may release it while a tree still draws from it.
FavoritesIcons& favorites_icons()
{
    static FavoritesIcons* icons = new FavoritesIcons;
    return *icons;
}

}  // namespace

void ResetFavoriteIds(int first)
{
    favorites_next_id = first;
    favorites_last_id = first >= kFirstSearchId ? kLastSearchId : kLastFavoriteId;
}

int NextFavoriteId()
{
    return favorites_next_id;
}

std::u16string FavoritesFolder(int kind)
{
    const QString home = QDir::homePath();
    // The folders of all users live in the suite's shared data folder (the first system-wide data
    // folder), under the company and program.
    const auto shared = [](const char16_t* leaf) {
        const QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
        const QString base = dirs.size() > 1 ? dirs.at(1) : QStringLiteral("/usr/local/share");
        return favorites_u16(base + QLatin1Char('/') + favorites_q(strings::kCompany) + QStringLiteral("/Velta-X/") +
                             favorites_q(leaf));
    };
    switch (kind) {
    case kFavoritesAllUsers: return shared(u"VeltaFavorites");
    case kFavoritesUser: return favorites_u16(home + QStringLiteral("/VeltaFavorites"));
    case kSearchesAllUsers: return shared(u"VeltaSearches");
    case kSearchesUser: return favorites_u16(home + QStringLiteral("/VeltaSearches"));
    case kToolsUser: return favorites_u16(home + QStringLiteral("/VeltaTools"));
    default: return {};
    }
}

std::u16string ReadShortcutAddress(const std::u16string& path)
{
    QFile file(favorites_q(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    bool in_section = false;
    while (!file.atEnd() && file.pos() < kShortcutReadMax) {
        const QString line = QString::fromUtf8(file.readLine(kShortcutReadMax)).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            in_section = line.compare(QStringLiteral("[InternetShortcut]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!in_section) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || line.left(eq).trimmed().compare(QStringLiteral("URL"), Qt::CaseInsensitive) != 0) continue;
        std::u16string value = favorites_u16(line.mid(eq + 1).trimmed());
        if (value.size() > kShortcutAddressMax) value.resize(kShortcutAddressMax);
        return value;
    }
    return {};
}

std::u16string AddressExtension(std::u16string_view address)
{
    const std::size_t sep = address.find_last_of(u"/\\");
    const std::size_t dot = address.rfind(u'.');
    if (dot == std::u16string_view::npos || (sep != std::u16string_view::npos && dot < sep)) return {};
    std::u16string ext(address.substr(dot));
    if (ext.size() > kAddressExtensionMax) ext.resize(kAddressExtensionMax);
    return ext;
}

bool WriteShortcutFile(const std::u16string& path, std::u16string_view address)
{
    // Written whole or not at all: a failed write leaves any earlier file as it was.
    QSaveFile file(favorites_q(path));
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QByteArray text = QByteArrayLiteral("[InternetShortcut]\r\nURL=") + favorites_q(address).toUtf8() +
                            QByteArrayLiteral("\r\n");
    return file.write(text) == text.size() && file.commit();
}

std::u16string SafeShortcutName(std::u16string_view name)
{
    QString clean;
    for (const QChar c : favorites_q(name)) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\')) clean += QLatin1Char('_');
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Separator_Line ||
                 c.category() == QChar::Separator_Paragraph)
            clean += QLatin1Char(' ');
        else clean += c;
    }
    // A leading point hides the file (and makes "." and ".." of a name made of points).
    clean = clean.trimmed();
    while (clean.startsWith(QLatin1Char('.')))
        clean.remove(0, 1);
    clean = clean.trimmed();
    // File names hold at most 255 bytes; the ".url" takes four. Cut between characters.
    while (clean.toUtf8().size() > kShortcutNameBytesMax) {
        qsizetype cut = clean.size() - 1;
        if (cut > 0 && clean.at(cut).isLowSurrogate()) --cut;
        clean.truncate(cut);
    }
    return favorites_u16(clean.trimmed());
}

namespace {

void favorites_walk_folders(const QString& root, const QString& rel, int depth, std::vector<std::u16string>& out)
{
    const QDir dir(rel.isEmpty() ? root : root + QLatin1Char('/') + rel);
    for (const QFileInfo& info :
         dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name)) {
        // The same folders the managers read: no links to folders, no deeper than they go.
        if (info.isSymLink() || depth + 1 >= kFavoritesMaxDepth) continue;
        const QString path = rel.isEmpty() ? info.fileName() : rel + QLatin1Char('/') + info.fileName();
        out.push_back(favorites_u16(path));
        favorites_walk_folders(root, path, depth + 1, out);
    }
}

}  // namespace

std::vector<std::u16string> FavoritesSubfolders(const std::u16string& root)
{
    std::vector<std::u16string> out;
    favorites_walk_folders(favorites_q(root), QString(), 0, out);
    return out;
}

HIMAGELIST FavoritesImageList()
{
    return favorites_icons().images();
}

int FavoritesFolderIcon()
{
    FavoritesIcons& icons = favorites_icons();
    if (icons.folder < 0)
        icons.folder = icons.add(QStringLiteral("folder"), QFileIconProvider().icon(QFileIconProvider::Folder));
    return icons.folder;
}

int FavoritesIconForExtension(const std::u16string& extension)
{
    FavoritesIcons& icons = favorites_icons();
    if (auto it = icons.by_extension.find(extension); it != icons.by_extension.end()) return it->second;
    // The desktop's icon for the kind of document the address names; a page without a known
    // extension shows as a web page.
    const QMimeDatabase mimes;
    QMimeType type = mimes.mimeTypeForFile(QStringLiteral("address") + favorites_q(extension), QMimeDatabase::MatchExtension);
    if (extension.empty() || type.isDefault()) type = mimes.mimeTypeForName(QStringLiteral("text/html"));
    QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    if (icon.isNull()) icon = QFileIconProvider().icon(QFileIconProvider::File);
    const int index = icons.add(type.name(), icon);
    if (index < 0) return 0;  // an icon that cannot be found stays at the first image
    icons.by_extension.emplace(extension, index);
    return index;
}

BOOL CFavorit::LoadFolder(const std::u16string& path, int depth)
{
    QDir dir(favorites_q(path));
    if (!dir.exists() || !dir.isReadable()) return FALSE;
    // Names in a fixed order: the file system's own order is arbitrary here, and the shell helper
    // numbers its menus walking the same order.
    const QFileInfoList items =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    std::size_t folders = 0;
    for (const QFileInfo& info : items) {
        if (info.isDir()) {
            // A link to a folder could lead back up the tree: not followed.
            if (info.isSymLink() || depth + 1 >= kFavoritesMaxDepth) continue;
            auto node = std::make_unique<CFavorit>();
            node->m_bFolder = true;
            node->m_strName = favorites_u16(info.fileName());
            node->m_nImage = FavoritesFolderIcon();
            node->LoadFolder(favorites_u16(info.absoluteFilePath()), depth + 1);
            m_lstChildren.insert(m_lstChildren.begin() + static_cast<std::ptrdiff_t>(folders++), std::move(node));
        } else if (info.isFile() && info.fileName().endsWith(QStringLiteral(".url"), Qt::CaseInsensitive)) {
            auto entry = std::make_unique<CFavorit>();
            const QString name = info.fileName();
            entry->m_strName = favorites_u16(name.left(name.size() - 4));
            entry->m_strURL = ReadShortcutAddress(favorites_u16(info.absoluteFilePath()));
            entry->m_nImage = FavoritesIconForExtension(AddressExtension(entry->m_strURL));
            entry->m_nID = favorites_take_id();
            m_lstChildren.push_back(std::move(entry));
        }
    }
    return TRUE;
}

void CFavorit::FillTree(HWND tree, HTREEITEM parent) const
{
    for (const auto& child : m_lstChildren) {
        std::u16string text = child->m_strName;
        TVINSERTSTRUCT insert{};
        insert.hParent = parent;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
        insert.item.pszText = text.data();
        insert.item.iImage = child->m_nImage;
        insert.item.iSelectedImage = child->m_nImage;
        insert.item.lParam = reinterpret_cast<LPARAM>(child.get());
        auto item = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&insert)));
        if (item) child->FillTree(tree, item);
    }
}

BOOL CFavoritesManager::Load(IUnknown* owner, int kind)
{
    if (!owner) return FALSE;
    const std::u16string folder = FavoritesFolder(kind);
    if (folder.empty()) return FALSE;
    LoadPath(folder);
    return TRUE;
}

void CFavoritesManager::LoadPath(const std::u16string& folder)
{
    m_root.m_lstChildren.clear();
    m_root.m_nID = 0;
    m_root.m_nImage = -1;
    m_hImageList = FavoritesImageList();
    int cx = 0, cy = 0;
    ImageList_GetIconSize(m_hImageList, &cx, &cy);
    m_sizeIcon = {cx, cy};
    FavoritesFolderIcon();
    m_root.LoadFolder(folder);
}

}  // namespace veltax
