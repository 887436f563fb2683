#include <shellmate/favorites.h>

#include <platform/storage/safe_save.h>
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
#include <QRegularExpression>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <map>

#include <platform/ui/service.h>

#include "shellmate_strings.h"

namespace shellmate {

namespace {

// Deeper folders than this are not read: a tree no one can browse, and no loop can hang the pane.
constexpr int kFavoritesMaxDepth = 16;
constexpr std::size_t kShortcutAddressMax = 2048;
// A shortcut is a few lines: a larger file is no entry's, and is refused before anything is read.
constexpr std::uint64_t kShortcutReadMax = 64 * 1024;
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

int LastIdOfRange(int id)
{
    if (id < kFirstSearchId) return kLastFavoriteId;
    return id < kFirstToolId ? kLastSearchId : kLastToolId;
}

void ResetFavoriteIds(int first)
{
    ResetFavoriteIds(first, LastIdOfRange(first));
}

void ResetFavoriteIds(int first, int last)
{
    favorites_next_id = first;
    favorites_last_id = last;
}

int NextFavoriteId()
{
    return favorites_next_id;
}

std::u16string SharedListFolder(std::u16string_view leaf)
{
    // The shared data folder is the first system-wide data folder.
    const QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    const QString base = dirs.size() > 1 ? dirs.at(1) : QStringLiteral("/usr/local/share");
    return favorites_u16(base + QLatin1Char('/') + favorites_q(strings::kCompany) + QLatin1Char('/') +
                         favorites_q(strings::kProgram) + QLatin1Char('/') + favorites_q(leaf));
}

std::u16string ResolveProfileFolder(std::u16string_view name, bool create)
{
    QString rel = favorites_q(name);
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString path = QDir::homePath() + QLatin1Char('/') + rel;
    // Only the last level is made: a list folder below a missing folder is a mistake to show,
    // and something already there (a folder, or a file in the way) is left alone.
    if (create && !QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
        const QByteArray native = QFile::encodeName(path);
        if (::mkdir(native.constData(), 0700) != 0) {
            const std::u16string reason = QString::fromLocal8Bit(std::strerror(errno)).toStdU16String();
            platform::ui::service().message_box(nullptr, reason, strings::kErrorCaption, MB_OK | MB_ICONERROR);
        }
    }
    return favorites_u16(path);
}

std::u16string FavoritesFolder(int kind)
{
    switch (kind) {
    case kFavoritesAllUsers: return SharedListFolder(u"VeltaFavorites");
    case kFavoritesUser: return ResolveProfileFolder(u"VeltaFavorites", false);
    case kSearchesAllUsers: return SharedListFolder(u"VeltaSearches");
    case kSearchesUser: return ResolveProfileFolder(u"VeltaSearches", false);
    case kToolsUser: return ResolveProfileFolder(u"VeltaTools", false);
    case kToolsAllUsers: return SharedListFolder(u"VeltaTools");
    default: return {};
    }
}

namespace {

// The values of one section of an INI text file, by key (keys and the section compared without
// case, the first of a repeated key kept, each value cut at 2048 characters). The file is read
// as every document is (the storage layer's checked read): what is no regular file (a named pipe,
// a folder, a device or a link to one) is refused before it is opened, so that a pipe put among
// the entries never holds up the pane, and so is a file larger than an entry can be.
std::map<QString, std::u16string> favorites_read_section(const std::u16string& path, QStringView section)
{
    std::map<QString, std::u16string> values;
    std::string native, bytes;
    if (!platform::storage::path_from_utf16(path.c_str(), native) ||
        FAILED(platform::storage::read_whole_file(native, kShortcutReadMax, bytes)))
        return values;
    const QString header = QLatin1Char('[') + section.toString() + QLatin1Char(']');
    bool in_section = false;
    // One read of the file, split into lines (a line buffer per line of the reading limit's size
    // would cost more than the entry).
    const QByteArray text = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    for (const QByteArray& raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            in_section = line.compare(header, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!in_section) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        std::u16string value = favorites_u16(line.mid(eq + 1).trimmed());
        if (value.size() > kShortcutAddressMax) {
            // Cut between characters, never inside a surrogate pair.
            std::size_t cut = kShortcutAddressMax;
            if (QChar::isHighSurrogate(value[cut - 1])) --cut;
            value.resize(cut);
        }
        values.emplace(line.left(eq).trimmed().toLower(), std::move(value));
    }
    return values;
}

std::u16string favorites_value(const std::map<QString, std::u16string>& values, const char* key)
{
    const auto it = values.find(QString::fromLatin1(key));
    return it == values.end() ? std::u16string() : it->second;
}

// A value that would break its line (and so add keys of its own) is not written.
bool favorites_one_line(std::u16string_view value)
{
    return value.find_first_of(u"\r\n") == std::u16string_view::npos;
}

bool favorites_save(const std::u16string& path, const QByteArray& text)
{
    // Saved as every document is: written whole or not at all (a failed write leaves any earlier
    // file as it was), and a file that is there keeps its owner, group, permissions and other names.
    std::string p;
    if (!platform::storage::path_from_utf16(path.c_str(), p)) return false;
    return SUCCEEDED(platform::storage::write_whole_file(
        p, std::string_view(text.constData(), static_cast<std::size_t>(text.size()))));
}

}  // namespace

std::u16string ReadShortcutAddress(const std::u16string& path)
{
    return favorites_value(favorites_read_section(path, u"InternetShortcut"), "url");
}

std::optional<ToolEntry> ReadToolFile(const std::u16string& path)
{
    const auto values = favorites_read_section(path, u"Tool");
    ToolEntry tool{favorites_value(values, "program"), favorites_value(values, "arguments"),
                   favorites_value(values, "workingdirectory")};
    if (tool.program.empty()) return std::nullopt;
    return tool;
}

bool WriteToolFile(const std::u16string& path, const ToolEntry& tool)
{
    if (tool.program.empty() || !favorites_one_line(tool.program) || !favorites_one_line(tool.arguments) ||
        !favorites_one_line(tool.working_directory))
        return false;
    const QByteArray text = QByteArrayLiteral("[Tool]\r\nProgram=") + favorites_q(tool.program).toUtf8() +
                            QByteArrayLiteral("\r\nArguments=") + favorites_q(tool.arguments).toUtf8() +
                            QByteArrayLiteral("\r\nWorkingDirectory=") +
                            favorites_q(tool.working_directory).toUtf8() + QByteArrayLiteral("\r\n");
    return favorites_save(path, text);
}

std::u16string ToolAnswer(const ToolEntry& tool)
{
    std::u16string answer = tool.program;
    if (!tool.arguments.empty()) answer += strings::kParamMark + tool.arguments;
    if (!tool.working_directory.empty()) answer += strings::kWorkDirMark + tool.working_directory;
    return answer;
}

SearchAnswer SplitSearchAnswer(std::u16string_view text)
{
    const std::size_t mark = text.find(strings::kParamMark);
    if (mark == std::u16string_view::npos) return {std::u16string(text), {}};
    return {std::u16string(text.substr(0, mark)), std::u16string(text.substr(mark + 3))};
}

ToolEntry SplitToolAnswer(std::u16string_view text)
{
    constexpr std::size_t npos = std::u16string_view::npos;
    const std::size_t p = text.find(strings::kParamMark);
    const std::size_t w = text.find(strings::kWorkDirMark);
    ToolEntry tool;
    if (p == npos) {
        // Only a working folder, or nothing but the program.
        tool.program = text.substr(0, w);
        if (w != npos) tool.working_directory = text.substr(w + 3);
        return tool;
    }
    tool.program = text.substr(0, p);
    // The arguments run up to a working-folder mark after them; a mark before them is part of
    // the program's text and not looked at again.
    const std::size_t args_end = w != npos && w >= p + 3 ? w : npos;
    tool.arguments = text.substr(p + 3, args_end == npos ? npos : args_end - (p + 3));
    if (w != npos) tool.working_directory = text.substr(w + 3);
    return tool;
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
    if (address.empty() || !favorites_one_line(address)) return false;
    // An address typed without its scheme is a web address ("example.org:8080/x" too: a scheme
    // has no points, and one letter before a colon is a drive).
    QString text_address = favorites_q(address);
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+-]+:"));
    const bool has_scheme = scheme.match(text_address).hasMatch();
    if (!has_scheme) text_address.prepend(QStringLiteral("http://"));
    return favorites_save(path, QByteArrayLiteral("[InternetShortcut]\r\nURL=") + text_address.toUtf8() +
                                    QByteArrayLiteral("\r\n"));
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
    // The folder's image is always the first, whichever entry asks for an image first.
    FavoritesFolderIcon();
    const int index = icons.add(type.name(), icon);
    if (index < 0) return 0;  // an icon that cannot be found stays at the first image
    icons.by_extension.emplace(extension, index);
    return index;
}

namespace {

// Tools name programs to run: their folders must be the owner's alone.
bool favorites_trusted_folder(const QString& path, unsigned owner)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    return st.st_uid == owner && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

BOOL CFavorit::LoadFolder(const std::u16string& path, int depth, EntryKind kind, unsigned owner)
{
    QDir dir(favorites_q(path));
    if (!dir.exists() || !dir.isReadable()) return FALSE;
    if (kind == EntryKind::Tool && !favorites_trusted_folder(dir.absolutePath(), owner)) return FALSE;
    const QString extension = kind == EntryKind::Tool ? QStringLiteral(".tool") : QStringLiteral(".url");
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
            node->LoadFolder(favorites_u16(info.absoluteFilePath()), depth + 1, kind, owner);
            m_lstChildren.insert(m_lstChildren.begin() + static_cast<std::ptrdiff_t>(folders++), std::move(node));
        } else if (info.isFile() && info.fileName().endsWith(extension, Qt::CaseInsensitive)) {
            auto entry = std::make_unique<CFavorit>();
            const QString name = info.fileName();
            entry->m_strName = favorites_u16(name.left(name.size() - extension.size()));
            const std::u16string file = favorites_u16(info.absoluteFilePath());
            if (kind == EntryKind::Tool) {
                const std::optional<ToolEntry> tool = ReadToolFile(file);
                if (tool) entry->m_strURL = ToolAnswer(*tool);
                entry->m_nImage = FavoritesIconForExtension(u".desktop");
            } else {
                entry->m_strURL = ReadShortcutAddress(file);
                entry->m_nImage = FavoritesIconForExtension(AddressExtension(entry->m_strURL));
            }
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
    if (kind == kToolsUser || kind == kToolsAllUsers)
        LoadPath(folder, EntryKind::Tool, kind == kToolsUser ? static_cast<unsigned>(::getuid()) : 0u);
    else
        LoadPath(folder);
    return TRUE;
}

void CFavoritesManager::LoadPath(const std::u16string& folder, EntryKind kind, unsigned owner)
{
    m_root.m_lstChildren.clear();
    m_root.m_nID = 0;
    m_root.m_nImage = -1;
    m_hImageList = FavoritesImageList();
    int cx = 0, cy = 0;
    ImageList_GetIconSize(m_hImageList, &cx, &cy);
    m_sizeIcon = {cx, cy};
    // The images are made as the first entry needs one: an empty folder (the usual start) makes
    // none, and the folder's image, read from the style's picture files, is the dearest of them.
    m_root.LoadFolder(folder, 0, kind, owner);
}

}  // namespace shellmate
