#include <platform/ui/clipboard.h>
#include <platform/ui/qt.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <cstring>
#include <map>
#include <vector>

#include "internal.h"
#include "qt_text.h"

#ifdef PLATFORM_UI_HAVE_TEXT
#include <platform/text/convert.h>
#endif

namespace platform::ui {

namespace {

struct State {
    bool open = false;
    HWND owner = nullptr;
    std::map<UINT, QByteArray> pending;    // what this program put there since EmptyClipboard
    std::vector<GlobalMemory> handed_out;  // blocks answered by GetClipboardData
    std::map<UINT, GlobalMemory> taken;    // blocks handed over by SetClipboardData
};
State& state()
{
    static State s;
    return s;
}

QClipboard* board()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

constexpr char kMimePrefix[] = "application/x-velta-clipboard;format=";

QByteArray utf16_bytes(const QString& s)
{
    QByteArray b(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
    b.append(2, '\0');
    return b;
}

QString text_of_unicode(const QByteArray& b)
{
    const auto* p = reinterpret_cast<const char16_t*>(b.constData());
    qsizetype n = b.size() / 2;
    qsizetype len = 0;
    while (len < n && p[len] != 0)
        ++len;
    return QString::fromUtf16(p, len);
}

QString text_of_ansi(const QByteArray& b)
{
    const qsizetype len = qstrnlen(b.constData(), b.size());
#ifdef PLATFORM_UI_HAVE_TEXT
    return qstr(platform::cp932_to_utf16(std::string_view(b.constData(), static_cast<size_t>(len))));
#else
    return QString::fromLatin1(b.constData(), len);
#endif
}

QByteArray ansi_of(const QString& s)
{
#ifdef PLATFORM_UI_HAVE_TEXT
    std::string a = platform::utf16_to_cp932(u16(s));
    QByteArray b(a.data(), static_cast<qsizetype>(a.size()));
#else
    QByteArray b = s.toLatin1();
#endif
    b.append('\0');
    return b;
}

// Publishes what this program put on the clipboard.
void publish()
{
    QClipboard* cb = board();
    if (!cb) return;
    auto* md = new QMimeData();  // the clipboard takes ownership
    for (const auto& [fmt, bytes] : state().pending)
        md->setData(clipboard_mime_type(fmt), bytes);
    if (auto it = state().pending.find(CF_UNICODETEXT); it != state().pending.end())
        md->setText(text_of_unicode(it->second));
    else if (auto it2 = state().pending.find(CF_TEXT); it2 != state().pending.end())
        md->setText(text_of_ansi(it2->second));
    cb->setMimeData(md);
}

std::vector<UINT> available()
{
    QClipboard* cb = board();
    const QMimeData* md = cb ? cb->mimeData() : nullptr;
    return md ? detail::formats_in(*md) : std::vector<UINT>{};
}

HGLOBAL block_of(const QByteArray& bytes)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(bytes.size()));
    if (!h) return nullptr;
    if (void* p = GlobalLock(h)) {
        if (!bytes.isEmpty()) std::memcpy(p, bytes.constData(), static_cast<size_t>(bytes.size()));
        GlobalUnlock(h);
    }
    return h;
}

}  // namespace

std::vector<UINT> detail::clipboard_formats()
{
    return available();
}

std::vector<UINT> detail::formats_in(const QMimeData& md)
{
    std::vector<UINT> out;
    const QString prefix = QString::fromLatin1(kMimePrefix);
    for (const QString& f : md.formats()) {
        if (!f.startsWith(prefix)) continue;
        const QString name = f.mid(prefix.size());
        UINT fmt = 0;
        if (name.startsWith("#"))
            fmt = name.mid(1).toUInt();
        else
            fmt = detail::register_atom(u16(name));
        if (fmt) out.push_back(fmt);
    }
    if (md.hasImage() && std::find(out.begin(), out.end(), CF_BITMAP) == out.end()) out.push_back(CF_BITMAP);
    if (md.hasText()) {
        for (UINT t : {CF_UNICODETEXT, CF_TEXT})
            if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
    }
    return out;
}

QByteArray detail::image_bytes(const QMimeData& md)
{
    if (!md.hasImage()) return {};
    const QImage image = qvariant_cast<QImage>(md.imageData());
    if (image.isNull()) return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return {};
    return bytes;
}

QString clipboard_mime_type(UINT format)
{
    const std::u16string name = detail::atom_name(format);
    return QString::fromLatin1(kMimePrefix) + (name.empty() ? "#" + QString::number(format) : qstr(name));
}

}  // namespace platform::ui

using namespace platform::ui;

UINT RegisterClipboardFormat(LPCWSTR name)
{
    if (!name || !*name) return 0;
    return detail::register_atom(name);
}

int GetClipboardFormatName(UINT format, LPWSTR buffer, int size)
{
    const std::u16string name = detail::atom_name(format);
    if (name.empty()) return 0;
    return copy_text(name, buffer, size);
}

BOOL OpenClipboard(HWND owner)
{
    auto& s = state();
    if (s.open || !board()) return FALSE;
    s.open = true;
    s.owner = owner;
    return TRUE;
}

BOOL CloseClipboard()
{
    auto& s = state();
    if (!s.open) return FALSE;
    s.open = false;
    s.owner = nullptr;
    s.handed_out.clear();
    return TRUE;
}

BOOL EmptyClipboard()
{
    auto& s = state();
    if (!s.open) return FALSE;
    s.pending.clear();
    s.taken.clear();
    if (QClipboard* cb = board()) cb->clear();
    return TRUE;
}

HGLOBAL SetClipboardData(UINT format, HGLOBAL data)
{
    auto& s = state();
    if (!s.open || !data || format == 0) return nullptr;
    const SIZE_T size = GlobalSize(data);
    const void* p = GlobalLock(data);
    if (!p && size > 0) return nullptr;
    QByteArray bytes(static_cast<const char*>(p), static_cast<qsizetype>(size));
    GlobalUnlock(data);
    s.pending[format] = std::move(bytes);
    s.taken[format] = platform::GlobalMemory(data);
    publish();
    return data;
}

HGLOBAL GetClipboardData(UINT format)
{
    auto& s = state();
    if (!s.open) return nullptr;
    QClipboard* cb = board();
    const QMimeData* md = cb ? cb->mimeData() : nullptr;
    if (!md) return nullptr;
    QByteArray bytes;
    const QString mime = clipboard_mime_type(format);
    if (md->hasFormat(mime))
        bytes = md->data(mime);
    else if (format == CF_UNICODETEXT && md->hasText())
        bytes = utf16_bytes(md->text());
    else if (format == CF_TEXT && md->hasText())
        bytes = ansi_of(md->text());
    else if (format == CF_BITMAP && md->hasImage())
        bytes = detail::image_bytes(*md);
    else
        return nullptr;
    if (bytes.isEmpty() && format == CF_BITMAP) return nullptr;
    HGLOBAL h = block_of(bytes);
    if (h) s.handed_out.emplace_back(h);
    return h;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    const auto f = available();
    return std::find(f.begin(), f.end(), format) != f.end() ? TRUE : FALSE;
}

int CountClipboardFormats()
{
    return static_cast<int>(available().size());
}

UINT EnumClipboardFormats(UINT format)
{
    const auto f = available();
    if (format == 0) return f.empty() ? 0 : f.front();
    auto it = std::find(f.begin(), f.end(), format);
    if (it == f.end() || ++it == f.end()) return 0;
    return *it;
}
