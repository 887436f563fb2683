// Fonts from LOGFONT, text metrics and extents, TextOut/ExtTextOut and DrawText.
#include <QFontDatabase>
#include <QGlyphRun>
#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <QVarLengthArray>

#include <algorithm>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <cmath>
#include <cstring>

#include "emf_writer.h"
#include "internal.h"

using namespace platform::gdi;

namespace platform {
void RegisterFontSubstitutes()
try {
    gdi::ensure_gui();
    gdi::register_font_substitutes();
} catch (...) {
}
}  // namespace platform

namespace platform::gdi {

namespace {

// Faces the suite names, folded to a comparable form: full-width Latin letters and spaces to
// ASCII, lower case, no spaces.
QString fold_face(const QString& face)
{
    QString out;
    for (QChar ch : face) {
        char16_t c = ch.unicode();
        if (c >= 0xFF01 && c <= 0xFF5E) c = static_cast<char16_t>(c - 0xFEE0);
        if (c == 0x3000 || c == u' ') continue;
        out += QChar(c).toLower();
    }
    return out;
}

bool is_japanese_face(const QString& family)
{
    return family.startsWith(QLatin1String("Noto Sans CJK JP")) ||
           family.startsWith(QLatin1String("Noto Serif CJK JP")) ||
           family.startsWith(QLatin1String("Noto Sans Mono CJK JP"));
}

}  // namespace

QString face_for(const std::u16string& face_in, bool* vertical)
{
    QString face = QString::fromUtf16(face_in.data(), static_cast<qsizetype>(face_in.size()));
    const bool vert = face.startsWith(QChar(u'@'));
    if (vertical) *vertical = vert;
    if (vert) face.remove(0, 1);
    const QString f = fold_face(face);
    // The Japanese Gothic faces (proportional, fixed and UI forms) and Meiryo map to the
    // installed Noto Sans CJK JP; the Mincho faces to Noto Serif CJK JP.
    if (f.isEmpty() || f.contains(u"ゴシック") || f.contains(QLatin1String("gothic")) || f.contains(u"メイリオ") ||
        f.contains(QLatin1String("meiryo"))) {
        const bool fixed = f == u"msゴシック" || f == QLatin1String("msgothic");
        return fixed ? QStringLiteral("Noto Sans Mono CJK JP") : QStringLiteral("Noto Sans CJK JP");
    }
    if (f.contains(u"明朝") || f.contains(QLatin1String("mincho"))) return QStringLiteral("Noto Serif CJK JP");
    return face;
}

void register_font_substitutes()
{
    static const bool done = [] {
        static const char16_t* const faces[] = {u"ＭＳ Ｐゴシック", u"ＭＳ ゴシック", u"ＭＳ Ｐ明朝", u"ＭＳ 明朝",
                                                u"MS UI Gothic",    u"メイリオ",      u"Meiryo",      u"Meiryo UI",
                                                u"MS PGothic",      u"MS Gothic",     u"MS PMincho",  u"MS Mincho"};
        for (const char16_t* f : faces)
            QFont::insertSubstitution(QString::fromUtf16(f), face_for(f, nullptr));
        return true;
    }();
    (void)done;
}

const FontCache& font_for(DcObject& dc)
{
    const FontObject* font = dc.st.font ? dc.st.font : stock_font(SYSTEM_FONT);
    const LOGFONTW& lf = font->lf;
    const Scale k = scale_of(dc.st);

    auto& caches = dc.font_caches;
    for (auto it = caches.begin(); it != caches.end(); ++it) {
        if (it->font == font && it->scale_y == k.sy && it->scale_x == k.sx && it->dpi_y == dc.dpi_y &&
            std::memcmp(&it->lf, &lf, sizeof lf) == 0) {
            caches.splice(caches.begin(), caches, it);
            return caches.front();
        }
    }
    // The face follows from the logical font alone: only a font not realised yet needs it.
    bool vertical = false;
    const QString family = face_for(std::u16string(lf.lfFaceName), &vertical);
    const bool japanese = is_japanese_face(family);

    // The realised em height in device pixels: a negative height is the character height, a
    // positive one the cell height.
    int em = 0;
    if (lf.lfHeight == 0) {
        em = static_cast<int>(std::lround(12.0 * dc.dpi_y / 96.0));
    } else if (lf.lfHeight < 0) {
        em = static_cast<int>(std::lround(std::abs(static_cast<double>(lf.lfHeight) * k.sy)));
    } else {
        const double cell = std::abs(static_cast<double>(lf.lfHeight) * k.sy);
        if (japanese) {
            em = static_cast<int>(std::lround(cell));
        } else {
            QFont probe(family);
            probe.setPixelSize(100);
            const QFontMetricsF m(probe);
            em = static_cast<int>(std::lround(cell * 100.0 / std::max(1.0, m.ascent() + m.descent())));
        }
    }
    em = std::clamp(em, 1, 1 << 14);

    // A few realised fonts per DC: drawings switch between a handful of fonts all the time.
    if (caches.size() >= 8) caches.pop_back();
    caches.emplace_front();
    FontCache& c = caches.front();
    c.scale_x = k.sx;
    c.scale_y = k.sy;
    c.dpi_y = dc.dpi_y;
    c.font = font;
    c.lf = lf;
    c.em_px = em;
    c.vertical = vertical;
    QFont q(family);
    q.setPixelSize(em);
    const int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::clamp<int>(lf.lfWeight, 1, 1000);
    q.setWeight(static_cast<QFont::Weight>(weight));
    q.setItalic(lf.lfItalic != 0);
    q.setUnderline(lf.lfUnderline != 0);
    q.setStrikeOut(lf.lfStrikeOut != 0);
    if (lf.lfQuality == NONANTIALIASED_QUALITY) q.setStyleStrategy(QFont::NoAntialias);
    if (lf.lfWidth != 0) {
        const QFontMetricsF natural(q);
        const double want = std::abs(static_cast<double>(lf.lfWidth) * k.sx);
        const double have = std::max(0.5, natural.averageCharWidth());
        q.setStretch(std::clamp(static_cast<int>(std::lround(want / have * 100.0)), 1, 4000));
    }
    c.qfont = q;
    c.metrics.emplace(q);
    if (japanese) {
        // The Japanese faces have a cell exactly one em high with the baseline near its foot;
        // the installed replacements draw their ideographs inside the same em box.
        c.ascent = static_cast<int>(std::lround(em * 0.88));
        c.descent = em - c.ascent;
        c.internal_leading = 0;
        c.external_leading = 0;
    } else {
        c.ascent = static_cast<int>(std::ceil(c.metrics->ascent()));
        c.descent = static_cast<int>(std::ceil(c.metrics->descent()));
        c.internal_leading = std::max(0, c.ascent + c.descent - em);
        c.external_leading = std::max(0, static_cast<int>(std::lround(c.metrics->leading())));
    }
    c.avg_width = std::max(1, static_cast<int>(std::lround(c.metrics->averageCharWidth())));
    c.max_width = std::max(c.avg_width, static_cast<int>(std::lround(c.metrics->maxWidth())));
    return c;
}

}  // namespace platform::gdi

namespace {

bool is_wide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// In vertical text these turn with the line, as Latin text does.
bool turns_in_vertical(char32_t c)
{
    return c == 0x30FC || c == 0xFF5E || c == 0x301C || c == 0xFF0D || c == 0x2015 || c == 0x2014 || c == 0xFF3F;
}

// Vertical presentation forms of punctuation and brackets.
char32_t vertical_form(char32_t c)
{
    switch (c) {
    case 0x3001:
        return 0xFE11;
    case 0x3002:
        return 0xFE12;
    case 0xFF0C:
        return 0xFE10;
    case 0xFF1A:
        return 0xFE13;
    case 0xFF1B:
        return 0xFE14;
    case 0xFF01:
        return 0xFE15;
    case 0xFF1F:
        return 0xFE16;
    case 0x300C:
        return 0xFE41;
    case 0x300D:
        return 0xFE42;
    case 0x300E:
        return 0xFE43;
    case 0x300F:
        return 0xFE44;
    case 0xFF08:
        return 0xFE35;
    case 0xFF09:
        return 0xFE36;
    case 0xFF5B:
        return 0xFE37;
    case 0xFF5D:
        return 0xFE38;
    case 0x3014:
        return 0xFE39;
    case 0x3015:
        return 0xFE3A;
    case 0x3010:
        return 0xFE3B;
    case 0x3011:
        return 0xFE3C;
    case 0x300A:
        return 0xFE3D;
    case 0x300B:
        return 0xFE3E;
    case 0x3008:
        return 0xFE3F;
    case 0x3009:
        return 0xFE40;
    case 0x2026:
        return 0xFE19;
    case 0x2025:
        return 0xFE30;
    default:
        return c;
    }
}

}  // namespace

namespace platform::gdi {
// A shaped character of a text; in the module's namespace, as the font cache below keeps them.
struct Glyph {
    QString text;
    int advance = 0;  // device pixels along the baseline
    bool upright = false;
    quint32 id = 0;  // the glyph in the font's own face; 0 = drawn as text (a fallback face has it)
};

// The hash of a kept text, kept beside it (a hasher that may throw makes the map keep it): a
// lookup then compares only the texts whose hashes agree, not every text of the bucket, and a
// bucket's walk needs no text hashed again.
struct TextHash {
    std::size_t operator()(const QString& s) const { return qHash(s); }
};

// Labels are drawn again and again with the same font: each text's glyphs are kept, and so is
// each character's glyph in the font's face.
struct TextLayouts {
    QRawFont raw;
    bool glyph_runs = false;  // whether glyphs can be drawn from the face directly
    std::unordered_map<char32_t, quint32> ids;
    // The runs by whether vertical forms apply, in two generations: the texts shaped or used
    // since the last turn, and those of the turn before, which a use brings back. A view that
    // shows more texts than one generation holds keeps them all over its repaints, where
    // starting afresh would shape every text again on every repaint.
    using Runs = std::unordered_map<QString, std::vector<Glyph>, TextHash>;
    Runs runs[2];
    Runs older[2];

    // Labels set on a 32-bit raster from what Qt showed when it drew them (draw_run). Qt blends
    // each glyph's pixels, glyph after glyph, from the glyph's coverage there, the text colour and
    // the pixel under it alone, through a gamma curve that costs far more than a copy. So what a
    // label drawn by Qt showed is kept with the pixels its glyphs covered, and the label is set
    // from it when it comes again in the same colour on the same pixels: a repaint of an unchanged
    // view draws every label where it was.
    struct Ink {
        std::vector<quint32> signature;  // the run's offsets, glyphs and advances
        QRect box;                       // from the reference point; empty when nothing shows
        // The runs of pixels some glyph covers, row by row, in the box.
        struct Run {
            int y, x, n;
        };
        std::vector<Run> covered;
        // Each row's covered runs as one span, from the first's start to the last's end: a label
        // is set and checked span by span, where a run or two pixels long cost more to visit
        // than their pixels. The gaps' pixels are kept as they were and must be as they were.
        std::vector<Run> spans;
        size_t pixels = 0;  // in all the spans
        struct Shown {
            QPoint at;  // the reference point it was drawn at
            QRgb colour = 0;
            // Each covered pixel, run by run, before and after, in two lists: a run's pixels are
            // then compared and set as whole rows of words.
            std::vector<QRgb> under;
            std::vector<QRgb> after;
            // Pixels the clip kept Qt from showing when it was learnt, by index (1 where it did);
            // empty when none. A byte each, for memchr to find them fast.
            std::vector<char> unshown;
        };
        // By place and colour: a text can show in many places. A place is learnt from the second
        // drawing there on: a drawing seldom comes back to the place of a view scrolled away.
        // A place can hold a few showings over other pixels: a view draws some labels twice in
        // one paint (its holiday pass draws every layer again), the second time over the first.
        std::vector<Shown> shown;
        Shown* find(QPoint at, QRgb colour)
        {
            for (Shown& s : shown)
                if (s.at == at && s.colour == colour) return &s;
            return nullptr;
        }
        Shown& place(QPoint at, QRgb colour)
        {
            if (Shown* s = find(at, colour)) return *s;
            return add(at, colour);
        }
        // A showing learnt over `under`: it replaces the place's showing over the same pixels, its
        // placeholder, or, when the place holds kShowings, the place's oldest.
        Shown& learnt(QPoint at, QRgb colour, const std::vector<QRgb>& over)
        {
            constexpr size_t kShowings = 3;
            Shown* oldest = nullptr;
            size_t count = 0;
            for (Shown& s : shown) {
                if (s.at != at || s.colour != colour) continue;
                if (s.under.empty() || s.under == over) return s;
                if (!oldest) oldest = &s;
                ++count;
            }
            if (count >= kShowings) {
                // To the back, as the newest.
                std::rotate(oldest, oldest + 1, shown.data() + shown.size());
                return shown.back();
            }
            return add(at, colour);
        }

    private:
        Shown& add(QPoint at, QRgb colour)
        {
            constexpr size_t kPlaces = 64;
            if (shown.size() >= kPlaces) shown.erase(shown.begin());
            shown.push_back({at, colour, {}, {}, {}});
            return shown.back();
        }
    };
    using Inks = std::unordered_map<quint64, Ink>;
    Inks inks;
    Inks older_inks;
    size_t shown_pixels = 0;  // kept in the current generation's Shown lists
    bool inks_wrong = false;  // a drawing of Qt's broke the rule above: Qt always draws
};
}  // namespace platform::gdi

namespace {

TextLayouts& layouts_of(FontCache& f)
{
    if (!f.layouts) {
        f.layouts = std::make_shared<TextLayouts>();
        // Underlines, strike-outs and unsmoothed glyphs are drawn by the text path, which knows
        // them; everything else from the face's glyphs at the positions this layer decides.
        const QFont& q = f.qfont;
        f.layouts->glyph_runs = !q.underline() && !q.strikeOut() && q.styleStrategy() != QFont::NoAntialias;
        if (f.layouts->glyph_runs) f.layouts->raw = QRawFont::fromFont(q);
        f.layouts->glyph_runs = f.layouts->raw.isValid();
    }
    return *f.layouts;
}

quint32 glyph_id(TextLayouts& t, char32_t cp, const QString& s)
{
    if (!t.glyph_runs) return 0;
    auto it = t.ids.find(cp);
    if (it != t.ids.end()) return it->second;
    const QList<quint32> ids = t.raw.glyphIndexesForString(s);
    const quint32 id = ids.size() == 1 ? ids.front() : 0;
    if (t.ids.size() < 4096) t.ids.emplace(cp, id);
    return id;
}

int advance_of(FontCache& f, char32_t cp, const QString& s)
{
    auto it = f.advances.find(cp);
    if (it != f.advances.end()) return it->second;
    const int a = std::max(0, static_cast<int>(std::lround(f.metrics->horizontalAdvance(s))));
    if (f.advances.size() < 4096) f.advances.emplace(cp, a);
    return a;
}

// The glyphs of `text` in the context's font: the kept run, or a run made in `scratch` for a text
// too long to keep. The reference holds until the next shaping in the same font.
const std::vector<Glyph>& shape(DcObject& dc, const QString& text_in, bool vertical_allowed,
                                std::vector<Glyph>& scratch)
{
    FontCache& f = const_cast<FontCache&>(font_for(dc));
    const bool vertical = vertical_allowed && f.vertical;
    TextLayouts& layouts = layouts_of(f);
    auto& cache = layouts.runs[vertical ? 1 : 0];
    auto& older = layouts.older[vertical ? 1 : 0];
    if (auto it = cache.find(text_in); it != cache.end()) return it->second;
    // The generation turns when the current one is full; the older one's texts go.
    constexpr size_t kGeneration = 2048;
    const auto turn = [&] {
        if (cache.size() < kGeneration) return;
        older = std::move(cache);
        cache = TextLayouts::Runs();
    };
    if (auto it = older.find(text_in); it != older.end()) {
        auto node = older.extract(it);  // the run itself stays where it is
        turn();
        return cache.insert(std::move(node)).position->second;
    }
    // A text of its own: the caller's may be a view of characters it changes later, and the
    // run and its glyphs keep parts of it.
    const QString text(text_in.constData(), text_in.size());
    std::vector<Glyph>& out = scratch;
    out.clear();
    out.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size();) {
        char32_t cp = text.at(i).unicode();
        qsizetype n = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            n = 2;
        }
        Glyph g;
        g.text = text.mid(i, n);
        if (vertical && is_wide(cp) && !turns_in_vertical(cp)) {
            g.upright = true;
            const char32_t v = vertical_form(cp);
            if (v != cp) g.text = QString(QChar(static_cast<char16_t>(v)));
            g.advance = f.em_px;
        } else {
            g.advance = advance_of(f, cp, g.text);
            g.id = glyph_id(layouts, cp, g.text);
        }
        out.push_back(std::move(g));
        i += n;
    }
    // Short texts are the labels that come back; a long one is seldom drawn twice.
    if (text.size() <= 256) {
        turn();
        return cache.emplace(text, std::move(out)).first->second;
    }
    return out;
}

int run_width(const std::vector<Glyph>& glyphs)
{
    long long w = 0;
    for (const Glyph& g : glyphs)
        w += g.advance;
    return static_cast<int>(std::min<long long>(w, kMaxCoord));
}

struct RunOptions {
    UINT align = 0;
    double escapement = 0;          // degrees, counter-clockwise
    const QRect* clip = nullptr;    // device
    const QRect* opaque = nullptr;  // device rectangle filled with the background colour first
    bool cell_background = false;   // fill the text cell (opaque background mode)
    std::vector<int> underline;     // indices of glyphs to underline (menu prefixes)
};

// The raster a level run of the face's own glyphs can be set on from its kept ink (TextLayouts),
// or null: a 32-bit colour raster, nothing filled around the glyphs, a whole-pixel reference point.
QImage* label_raster(DcObject& dc, const FontCache& f, QPointF p0, const std::vector<Glyph>& glyphs,
                     const RunOptions& o)
{
    if (o.escapement != 0 || o.opaque || o.cell_background || !o.underline.empty() || glyphs.empty()) return nullptr;
    if (!f.layouts || !f.layouts->glyph_runs || f.vertical || f.layouts->inks_wrong) return nullptr;
    QImage* img = dc.raster();
    if (!img || img->format() != QImage::Format_RGB32 || (dc.st.bitmap && dc.st.bitmap->mono)) return nullptr;
    constexpr double kLimit = 1 << 24;
    if (p0.x() != std::floor(p0.x()) || p0.y() != std::floor(p0.y()) || std::abs(p0.x()) > kLimit ||
        std::abs(p0.y()) > kLimit)
        return nullptr;
    for (const Glyph& g : glyphs)
        if (!g.id || g.upright) return nullptr;
    return img;
}

// The run of the face's glyphs at their places from the reference point.
QGlyphRun face_run(const FontCache& f, const std::vector<Glyph>& glyphs, double x0, double baseline)
{
    QList<quint32> ids;
    QList<QPointF> positions;
    double x = x0;
    for (const Glyph& g : glyphs) {
        ids.push_back(g.id);
        positions.push_back(QPointF(x, baseline));
        x += g.advance;
    }
    QGlyphRun run;
    run.setRawFont(f.layouts->raw);
    run.setGlyphIndexes(ids);
    run.setPositions(positions);
    return run;
}

// One more word into a run's hash: a multiply and a fold of the high half, enough to spread
// runs over the buckets of a map keyed by the hash.
inline quint64 mix_words(quint64 h, quint32 word)
{
    h = (h ^ word) * 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 32);
}

// The ink of a label: kept, or read from the run drawn on a clear layer, where Qt's blend leaves
// each pixel's coverage as its alpha. `cell` is where the run can set pixels, from `p0`.
TextLayouts::Ink* label_ink(const FontCache& f, const std::vector<Glyph>& glyphs, double x0, double baseline,
                            QPointF p0, const QRect& cell)
{
    TextLayouts& t = *f.layouts;
    // The run's signature is hashed and compared where it stands, in the run: it is written out
    // only for an ink made or brought back.
    const quint32 x = static_cast<quint32>(static_cast<int>(x0)), y = static_cast<quint32>(static_cast<int>(baseline));
    quint64 key = mix_words(mix_words(0x9E3779B97F4A7C15ull, x), y);
    for (const Glyph& g : glyphs)
        key = mix_words(mix_words(key, g.id), static_cast<quint32>(g.advance));
    const auto signed_by = [&](const TextLayouts::Ink& ink) {
        const std::vector<quint32>& sig = ink.signature;
        if (sig.size() != 2 + 2 * glyphs.size() || sig[0] != x || sig[1] != y) return false;
        for (size_t i = 0; i < glyphs.size(); ++i)
            if (sig[2 + 2 * i] != glyphs[i].id || sig[3 + 2 * i] != static_cast<quint32>(glyphs[i].advance))
                return false;
        return true;
    };
    if (auto it = t.inks.find(key); it != t.inks.end() && signed_by(it->second)) return &it->second;
    // The generation turns when the current one is full, or holds more than some 16 MB of what
    // Qt showed; the older one's inks go.
    constexpr size_t kGeneration = 2048, kShownPixels = size_t(1) << 20;
    const auto keep = [&](TextLayouts::Ink&& ink) -> TextLayouts::Ink* {
        if (t.inks.size() >= kGeneration || t.shown_pixels > kShownPixels) {
            t.older_inks = std::move(t.inks);
            t.inks = TextLayouts::Inks();
            t.shown_pixels = 0;
        }
        return &(t.inks[key] = std::move(ink));
    };
    if (auto it = t.older_inks.find(key); it != t.older_inks.end() && signed_by(it->second)) {
        TextLayouts::Ink ink = std::move(it->second);
        t.older_inks.erase(it);
        return keep(std::move(ink));
    }
    // A long text is seldom drawn twice: Qt draws it.
    if (cell.isEmpty() || qint64(cell.width()) * cell.height() > (1 << 17)) return nullptr;
    QImage layer(cell.size(), QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull()) return nullptr;
    layer.fill(0);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setPen(QColor(Qt::black));
        p.translate(p0.x() - cell.left(), p0.y() - cell.top());
        p.drawGlyphRun(QPointF(0, 0), face_run(f, glyphs, x0, baseline));
    }
    int left = cell.width(), right = -1, top = cell.height(), bottom = -1;
    for (int y = 0; y < layer.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
        for (int x = 0; x < layer.width(); ++x) {
            if (!qAlpha(row[x])) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    TextLayouts::Ink ink;
    ink.signature.reserve(2 + 2 * glyphs.size());
    ink.signature.push_back(x);
    ink.signature.push_back(y);
    for (const Glyph& g : glyphs) {
        ink.signature.push_back(g.id);
        ink.signature.push_back(static_cast<quint32>(g.advance));
    }
    if (right >= 0) {
        const QRect box(QPoint(left, top), QPoint(right, bottom));
        ink.box = box.translated(cell.left() - static_cast<int>(p0.x()), cell.top() - static_cast<int>(p0.y()));
        for (int y = box.top(); y <= box.bottom(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
            for (int x = box.left(); x <= box.right();) {
                if (!qAlpha(row[x])) {
                    ++x;
                    continue;
                }
                const int start = x;
                while (x <= box.right() && qAlpha(row[x]))
                    ++x;
                ink.covered.push_back({y - box.top(), start - box.left(), x - start});
            }
        }
        for (const TextLayouts::Ink::Run& r : ink.covered) {
            if (!ink.spans.empty() && ink.spans.back().y == r.y)
                ink.spans.back().n = r.x + r.n - ink.spans.back().x;
            else
                ink.spans.push_back(r);
        }
        for (const TextLayouts::Ink::Run& r : ink.spans)
            ink.pixels += static_cast<size_t>(r.n);
    }
    return keep(std::move(ink));
}

// The pieces of `area` the context's clip leaves.
void clip_pieces(const DcObject& dc, const QRect& area, std::vector<QRect>& pieces)
{
    pieces.clear();
    if (area.isEmpty()) return;
    if (!dc.st.has_clip) {
        pieces.push_back(area);
        return;
    }
    if (!dc.st.clip.boundingRect().intersects(area)) return;
    for (const QRect& r : dc.st.clip) {
        const QRect a = r.intersected(area);
        if (!a.isEmpty()) pieces.push_back(a);
    }
}

// A part of a label's covered span that the clip shows: its first pixel on the raster, that
// pixel's place in a showing's lists, and its length.
struct LabelPart {
    QRgb* d;
    size_t i;
    int n;
};

// Sets the parts from what a label showed over the pixels `under`, part by part: each part's
// pixels are checked against what was under them a few at a time and, as they are the same, set
// to what showed. At the first pixel that is not, every pixel set so far is put back (it was
// `under`'s) and false returned: then nothing is changed.
//
// Runs are some ten to a few tens of pixels long: the pixels go four at a time in the compilers'
// generic vectors (plain loops are not vectorised at the default optimisation level), or eight
// where the processor has the wide registers, without a call for each part.
using LabelPixels4 = std::uint32_t __attribute__((vector_size(16)));

// Puts back the parts before `upto`, and `upto`'s first `done` pixels.
void unset_label_parts(const LabelPart* parts, size_t upto, int done, const QRgb* under)
{
    for (size_t j = 0; j < upto; ++j)
        std::memcpy(parts[j].d, under + parts[j].i, sizeof(QRgb) * size_t(parts[j].n));
    if (done > 0) std::memcpy(parts[upto].d, under + parts[upto].i, sizeof(QRgb) * size_t(done));
}

// Sets a part's pixels from `k` on four and then one at a time; false with `k` at the four or
// the one that differ.
[[gnu::always_inline]] inline bool set_label_pixels(QRgb* d, const QRgb* u, const QRgb* a, int& k, int n)
{
    for (; k + 4 <= n; k += 4) {
        // Compared as two words, which needs no reduction of a vector's lanes.
        std::uint64_t now[2], was[2];
        std::memcpy(now, d + k, sizeof now);
        std::memcpy(was, u + k, sizeof was);
        if ((now[0] ^ was[0]) | (now[1] ^ was[1])) return false;
        LabelPixels4 shown;
        std::memcpy(&shown, a + k, sizeof shown);
        std::memcpy(d + k, &shown, sizeof shown);
    }
    for (; k < n; ++k) {
        if (d[k] != u[k]) return false;
        d[k] = a[k];
    }
    return true;
}

bool set_label_parts_plain(const LabelPart* parts, size_t count, const QRgb* under, const QRgb* after)
{
    for (size_t j = 0; j < count; ++j) {
        int k = 0;
        if (!set_label_pixels(parts[j].d, under + parts[j].i, after + parts[j].i, k, parts[j].n)) {
            unset_label_parts(parts, j, k, under);
            return false;
        }
    }
    return true;
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] bool set_label_parts_avx2(const LabelPart* parts, size_t count, const QRgb* under,
                                                  const QRgb* after)
{
    for (size_t j = 0; j < count; ++j) {
        QRgb* const d = parts[j].d;
        const QRgb* const u = under + parts[j].i;
        const QRgb* const a = after + parts[j].i;
        const int n = parts[j].n;  // held: the stores below could be to the parts, for all the compiler knows
        int k = 0;
        for (; k + 8 <= n; k += 8) {
            const __m256i now = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + k));
            const __m256i was = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(u + k));
            const __m256i differ = _mm256_xor_si256(now, was);
            if (!_mm256_testz_si256(differ, differ)) break;
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + k),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + k)));
        }
        // From the eight that differ, if any, on: the pixel that differs is found there.
        if (!set_label_pixels(d, u, a, k, n)) {
            unset_label_parts(parts, j, k, under);
            return false;
        }
    }
    return true;
}
#endif

using SetLabelParts = bool (*)(const LabelPart*, size_t, const QRgb*, const QRgb*);

SetLabelParts set_label_parts()
{
#if defined(__x86_64__)
    static const SetLabelParts kernel = __builtin_cpu_supports("avx2") ? set_label_parts_avx2 : set_label_parts_plain;
    return kernel;
#else
    return set_label_parts_plain;
#endif
}

// Sets a label from what Qt showed of it before in the same colour on the same pixels; false, and
// nothing set, when it has not shown that.
bool set_known_label(QImage& img, const DcObject& dc, QPoint at, TextLayouts::Ink& ink, QRgb colour, const QRect* clip)
{
    const QRect box = ink.box.translated(at);
    QRect area = box.intersected(QRect(QPoint(0, 0), img.size()));
    if (clip) area = area.intersected(*clip);
    // Most labels show whole, on a raster with no clip or a clip of one rectangle: their spans
    // need no piece's bounds.
    QVarLengthArray<QRect, 8> pieces;
    bool whole = false;
    if (area.isEmpty()) return true;
    if (!dc.st.has_clip) {
        whole = area == box;
        if (!whole) pieces.push_back(area);
    } else {
        if (!dc.st.clip.boundingRect().intersects(area)) return true;
        for (const QRect& r : dc.st.clip) {
            const QRect a = r.intersected(area);
            if (!a.isEmpty()) pieces.push_back(a);
        }
        if (pieces.isEmpty()) return true;
        whole = pieces.size() == 1 && pieces.front() == box;
    }
    // The part of each covered span each piece shows, with the span's first pixel's place in a
    // showing's lists moved to the part's start.
    QVarLengthArray<LabelPart, 64> parts;
    const qsizetype stride = img.bytesPerLine();
    uchar* const bits = img.bits();
    size_t index = 0;
    if (whole) {
        uchar* const corner = bits + box.top() * stride + box.left() * qsizetype(sizeof(QRgb));
        for (const TextLayouts::Ink::Run& r : ink.spans) {
            parts.push_back({reinterpret_cast<QRgb*>(corner + r.y * stride) + r.x, index, r.n});
            index += static_cast<size_t>(r.n);
        }
    } else {
        for (const TextLayouts::Ink::Run& r : ink.spans) {
            const int y = box.top() + r.y, x = box.left() + r.x;
            for (const QRect& a : pieces) {
                if (y < a.top() || y > a.bottom()) continue;
                const int from = std::max(x, a.left()), to = std::min(x + r.n - 1, a.right());
                if (from > to) continue;
                parts.push_back(
                    {reinterpret_cast<QRgb*>(bits + y * stride) + from, index + size_t(from - x), to - from + 1});
            }
            index += static_cast<size_t>(r.n);
        }
    }
    const SetLabelParts set = set_label_parts();
    for (const TextLayouts::Ink::Shown& s : ink.shown) {
        if (s.at != at || s.colour != colour || s.under.empty()) continue;
        // A pixel Qt did not show when the label was learnt cannot be set now.
        if (!s.unshown.empty() && std::any_of(parts.begin(), parts.end(), [&](const LabelPart& p) {
                return std::memchr(s.unshown.data() + p.i, 1, size_t(p.n)) != nullptr;
            }))
            continue;
        if (set(parts.data(), size_t(parts.size()), s.under.data(), s.after.data())) return true;
    }
    return false;
}

// Qt's drawing of a label whose ink lies wholly where it can draw: the pixels under it, taken
// before it draws, to learn its results from (learn_label).
struct LabelLesson {
    QRect box;
    std::vector<QRgb> under;
    std::vector<QRect> shown;  // the pieces of the box the clip lets Qt draw on
};

bool take_under(const QImage& img, const DcObject& dc, QPoint at, const TextLayouts::Ink& ink, const QRect* clip,
                LabelLesson& lesson)
{
    const QRect box = ink.box.translated(at);
    const QRect inside = box.intersected(QRect(QPoint(0, 0), img.size()));
    // A label partly clipped, or partly off the raster, is learnt too: a pass under a clip of
    // many pieces (the holiday columns) draws labels again over their first drawing, and a view's
    // edges cut the same labels, the same way on every repaint.
    clip_pieces(dc, clip ? inside.intersected(*clip) : inside, lesson.shown);
    if (lesson.shown.empty()) return false;
    lesson.box = box;
    lesson.under.assign(static_cast<size_t>(box.width()) * box.height(), 0);
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        std::copy(row + inside.left(), row + inside.right() + 1,
                  lesson.under.begin() + std::ptrdiff_t(y - box.top()) * box.width() + (inside.left() - box.left()));
    }
    return true;
}

// Keeps what Qt showed of a label it drew, with the pixels that were under it.
void learn_label(const QImage& img, const LabelLesson& lesson, TextLayouts::Ink& ink, TextLayouts& t, QPoint at,
                 QRgb colour)
{
    const QRect& box = lesson.box;
    const QRect inside = box.intersected(QRect(QPoint(0, 0), img.size()));
    // Pixels no glyph covers stay as they were; if one did not, Qt does not draw as this assumes.
    thread_local std::vector<bool> covered;
    covered.assign(lesson.under.size(), false);
    for (const TextLayouts::Ink::Run& r : ink.covered)
        for (int k = 0; k < r.n; ++k)
            covered[size_t(r.y) * box.width() + size_t(r.x + k)] = true;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        size_t i = size_t(y - box.top()) * box.width() + size_t(inside.left() - box.left());
        for (int x = inside.left(); x <= inside.right(); ++x, ++i)
            if (row[x] != lesson.under[i] && !covered[i]) t.inks_wrong = true;
    }
    if (ink.covered.empty()) return;
    TextLayouts::Ink::Shown shown;
    shown.at = at;
    shown.colour = colour;
    shown.under.reserve(ink.pixels);
    shown.after.reserve(ink.pixels);
    const bool whole = lesson.shown.size() == 1 && lesson.shown.front() == box;
    for (const TextLayouts::Ink::Run& r : ink.spans) {
        const QRgb* under = lesson.under.data() + size_t(r.y) * box.width() + r.x;
        const int y = box.top() + r.y, x = box.left() + r.x;
        for (int k = 0; k < r.n; ++k) {
            const QPoint p(x + k, y);
            if (!whole &&
                std::none_of(lesson.shown.begin(), lesson.shown.end(), [&](const QRect& a) { return a.contains(p); })) {
                // Left as it was: what Qt would show there is not known.
                shown.unshown.resize(ink.pixels, 0);
                shown.unshown[shown.under.size()] = 1;
                shown.under.push_back(under[k]);
                shown.after.push_back(under[k]);
                continue;
            }
            shown.under.push_back(under[k]);
            shown.after.push_back(reinterpret_cast<const QRgb*>(img.constScanLine(y))[x + k]);
        }
    }
    t.shown_pixels += shown.under.size();
    TextLayouts::Ink::Shown& kept = ink.learnt(at, colour, shown.under);
    kept = std::move(shown);
}

// Draws a run of glyphs with its reference point at device `p0`. Returns the run's advance.
int draw_run(DcObject& dc, QPointF p0, const std::vector<Glyph>& glyphs, const RunOptions& o)
{
    const FontCache& f = font_for(dc);
    const int width = run_width(glyphs);
    double x0 = 0;
    switch (o.align & TA_CENTER) {
    case TA_RIGHT:
        x0 = -width;
        break;
    case TA_CENTER:
        x0 = -(width / 2);
        break;
    default:
        break;
    }
    double baseline = 0;
    switch (o.align & TA_BASELINE) {
    case TA_BOTTOM:
        baseline = -f.descent;
        break;
    case TA_BASELINE:
        baseline = 0;
        break;
    default:
        baseline = f.ascent;
        break;
    }
    // Nothing to draw on a raster: no glyph and no rectangle to fill (a cell of no glyphs is
    // empty). The painter is not even set up.
    if (glyphs.empty() && !o.opaque && !dc.path.open && dc.raster()) return 0;
    // The run's frame on the device: needed only where a path or the painter takes the run.
    const auto frame_of = [&] {
        QTransform frame;
        frame.translate(p0.x(), p0.y());
        frame.rotate(-o.escapement);
        return frame;
    };

    if (dc.path.open) {
        QPainterPath glyph_path;
        double x = x0;
        for (const Glyph& g : glyphs) {
            glyph_path.addText(QPointF(x, baseline), f.qfont, g.text);
            x += g.advance;
        }
        dc.path.path.addPath(frame_of().map(glyph_path));
        return width;
    }

    if (dc.target == Target::Pdf) {
        // What the document drew decides how its text maps read back (pdf_text.h).
        if (!dc.pdf_drawn) dc.pdf_drawn = std::make_unique<std::bitset<0x10000>>();
        for (const Glyph& g : glyphs)
            for (const QChar c : g.text)
                dc.pdf_drawn->set(c.unicode());
    }

    const QRgb text_colour = to_rgb(resolve_color(dc.st.text_color));
    const QRgb bk_colour = to_rgb(resolve_color(dc.st.bk_color));
    // Where an unturned run can set pixels: its cell widened by an em each way for glyphs that
    // reach past their advances, within the clip rectangle, and the opaque rectangle. A run that
    // falls outside the context's clip or surface is then passed over before the painter is set.
    QRect reach, cell;
    const QRect* bounds = nullptr;
    if (o.escapement == 0) {
        const double pad = f.em_px + 2.0;
        cell = QRectF(p0.x() + x0 - pad, p0.y() + baseline - f.ascent - pad, width + 2 * pad,
                      f.ascent + f.descent + 2 * pad)
                   .toAlignedRect();
        reach = cell;
        if (o.clip) reach = reach.intersected(*o.clip);
        if (o.opaque) reach = reach.united(*o.opaque);
        bounds = &reach;
    }
    // A label shown before is set from what Qt showed; otherwise Qt draws it, and what it shows
    // is learnt when the whole label is drawn.
    TextLayouts::Ink* ink = nullptr;
    LabelLesson lesson;
    bool learning = false;
    const QPoint at(static_cast<int>(p0.x()), static_cast<int>(p0.y()));
    if (QImage* img = label_raster(dc, f, p0, glyphs, o)) {
        ink = label_ink(f, glyphs, x0, baseline, p0, cell);
        if (ink) {
            if (ink->box.isEmpty() || set_known_label(*img, dc, at, *ink, text_colour, o.clip)) return width;
            if (ink->find(at, text_colour))
                learning = take_under(*img, dc, at, *ink, o.clip, lesson);
            else
                ink->place(at, text_colour);
        }
    }
    const QPen text_pen(QColor{text_colour});
    render(
        dc,
        [&](QPainter& p) {
            if (o.opaque) p.fillRect(*o.opaque, QColor(bk_colour));
            if (o.clip) p.setClipRect(*o.clip, p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
            p.setTransform(frame_of(), true);
            if (o.cell_background)
                p.fillRect(QRectF(x0, baseline - f.ascent, width, f.ascent + f.descent), QColor(bk_colour));
            // A font set again is recorded again by a picture, even the same one.
            if (p.font() != f.qfont) p.setFont(f.qfont);
            p.setPen(text_pen);
            // On a raster the glyphs the font's face holds go out in one run at this layer's
            // positions. Documents (PDF, SVG, pictures) keep each character's text, which
            // their readers extract.
            const bool runs = p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Raster;
            QList<quint32> ids;
            QList<QPointF> positions;
            double x = x0;
            for (const Glyph& g : glyphs) {
                if (runs && g.id && !g.upright) {
                    ids.push_back(g.id);
                    positions.push_back(QPointF(x, baseline));
                }
                x += g.advance;
            }
            if (!ids.isEmpty()) {
                QGlyphRun run;
                run.setRawFont(f.layouts->raw);
                run.setGlyphIndexes(ids);
                run.setPositions(positions);
                p.drawGlyphRun(QPointF(0, 0), run);
            }
            x = x0;
            for (size_t i = 0; i < glyphs.size(); ++i) {
                const Glyph& g = glyphs[i];
                if (g.upright) {
                    // Stand the glyph up in the middle of its em square.
                    const double cx = x + g.advance / 2.0;
                    const double cy = baseline - (f.ascent - f.descent) / 2.0;
                    p.save();
                    p.translate(cx, cy);
                    p.rotate(-90);
                    const double w = f.metrics->horizontalAdvance(g.text);
                    p.drawText(QPointF(-w / 2.0, (f.ascent - f.descent) / 2.0), g.text);
                    p.restore();
                } else if (!runs || !g.id) {
                    p.drawText(QPointF(x, baseline), g.text);
                }
                if (std::find(o.underline.begin(), o.underline.end(), static_cast<int>(i)) != o.underline.end())
                    p.fillRect(QRectF(x, baseline + 1, g.advance, 1), QColor(text_colour));
                x += g.advance;
            }
        },
        false, bounds, &text_pen, &f.qfont);
    if (learning) {
        if (const QImage* img = dc.raster()) learn_label(*img, lesson, *ink, *f.layouts, at, text_colour);
    }
    return width;
}

QPointF dev_pt(const DcObject& dc, POINT p)
{
    const POINT d = to_device(dc.st, p);
    return QPointF(d.x, d.y);
}

double log_x(const DcObject& dc, double device)
{
    return device / std::abs(scale_of(dc.st).sx);
}
double log_y(const DcObject& dc, double device)
{
    return device / std::abs(scale_of(dc.st).sy);
}

BOOL text_out(DcObject& dc, int x, int y, UINT options, const RECT* rc, const QString& text, const INT* dx)
{
    const FontCache& f = font_for(dc);
    std::vector<Glyph> scratch;
    const std::vector<Glyph>* shaped = &shape(dc, text, true, scratch);
    if (dx) {
        // The caller's advances replace the font's, in a copy: the kept run stays as it is.
        if (shaped != &scratch) scratch = *shaped;
        const Scale k = scale_of(dc.st);
        for (size_t i = 0; i < scratch.size(); ++i)
            scratch[i].advance = static_cast<int>(std::lround(std::abs(dx[i] * k.sx)));
        shaped = &scratch;
    }
    const std::vector<Glyph>& glyphs = *shaped;
    const bool update_cp = dc.st.text_align & TA_UPDATECP;
    const POINT ref = update_cp ? dc.st.cur : POINT{x, y};
    RunOptions o;
    o.align = dc.st.text_align;
    o.escapement = f.lf.lfEscapement / 10.0;
    QRect clip, opaque;
    if (rc && (options & (ETO_CLIPPED | ETO_OPAQUE))) {
        const QRect r = device_rect(dc.st, rc->left, rc->top, rc->right, rc->bottom);
        if (options & ETO_CLIPPED) {
            clip = r;
            o.clip = &clip;
        }
        if (options & ETO_OPAQUE) {
            opaque = r;
            o.opaque = &opaque;
        }
    }
    o.cell_background = dc.st.bk_mode == OPAQUE && !(options & ETO_OPAQUE);
    const int width = draw_run(dc, dev_pt(dc, ref), glyphs, o);
    if (update_cp) {
        // The current position moves to the far end of the text.
        int delta = 0;
        if ((dc.st.text_align & TA_CENTER) == TA_LEFT)
            delta = width;
        else if ((dc.st.text_align & TA_CENTER) == TA_RIGHT)
            delta = -width;
        const double a = o.escapement * 3.14159265358979323846 / 180.0;
        const QPointF p = dev_pt(dc, ref) + QPointF(std::cos(a) * delta, -std::sin(a) * delta);
        dc.st.cur = to_logical(dc.st, {static_cast<LONG>(std::lround(p.x())), static_cast<LONG>(std::lround(p.y()))});
    }
    return TRUE;
}

}  // namespace

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc || count < 0 || count > (1 << 20) || (count > 0 && !text)) return FALSE;
    GDI_RECORD(dc, "TextOutW", x, y, rec_text(text, count));
    return text_out(*dc, x, y, 0, nullptr, qstr(text, count), nullptr);
} catch (...) {
    return FALSE;
}

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rc, LPCWSTR text, UINT count, const INT* dx)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc || count > (1u << 20) || (count > 0 && !text)) return FALSE;
    if (dx && count > 0 && emf::records_emf(*dc)) {
        // With ETO_PDY the advances come in x, y pairs; the record keeps the x advances.
        std::vector<INT> across(count);
        for (UINT i = 0; i < count; ++i)
            across[i] = dx[(options & ETO_PDY) ? 2 * i : i];
        emf::hook_dx(*dc, across.data(), across.size());
    }
    GDI_RECORD(dc, "ExtTextOutW", x, y, options, rc, rec_text(text, count));
    if (options & ETO_GLYPH_INDEX) return FALSE;  // text comes as characters only
    const QString s = qstr(text, static_cast<int>(count));
    if (dx && static_cast<qsizetype>(count) != s.size()) return FALSE;
    if (count == 0) {
        if (rc && (options & ETO_OPAQUE)) {
            const QRect r = device_rect(dc->st, rc->left, rc->top, rc->right, rc->bottom);
            const QRgb bk = to_rgb(resolve_color(dc->st.bk_color));
            render(
                *dc, [&](QPainter& p) { p.fillRect(r, QColor(bk)); }, false);
        }
        return TRUE;
    }
    // Per-character advances count UTF-16 units; pairs take the first unit's advance.
    std::vector<INT> units;
    const INT* adv = nullptr;
    if (dx) {
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (s.at(i).isLowSurrogate() && i > 0 && s.at(i - 1).isHighSurrogate()) continue;
            units.push_back(dx[i]);
        }
        adv = units.data();
    }
    return text_out(*dc, x, y, options, rc, s, adv);
} catch (...) {
    return FALSE;
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, LPSIZE size)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc || !size || count < 0 || count > (1 << 20) || (count > 0 && !text)) return FALSE;
    const FontCache& f = font_for(*dc);
    std::vector<Glyph> scratch;
    const int w = run_width(shape(*dc, qstr(text, count), true, scratch));
    size->cx = static_cast<LONG>(std::lround(log_x(*dc, w)));
    size->cy = static_cast<LONG>(std::lround(log_y(*dc, f.ascent + f.descent)));
    return TRUE;
} catch (...) {
    return FALSE;
}

BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR text, int count, int maxExtent, LPINT fit, LPINT dx, LPSIZE size)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc || !size || count < 0 || count > (1 << 20) || (count > 0 && !text)) return FALSE;
    const FontCache& f = font_for(*dc);
    const QString s = qstr(text, count);
    std::vector<Glyph> scratch;
    const std::vector<Glyph>& glyphs = shape(*dc, s, true, scratch);
    long long total = 0;
    int fitted = 0;
    bool stopped = false;
    qsizetype unit = 0;
    for (const Glyph& g : glyphs) {
        total += g.advance;
        const LONG logical = static_cast<LONG>(std::lround(log_x(*dc, static_cast<double>(total))));
        for (qsizetype k = 0; k < g.text.size() && unit < count; ++k, ++unit)
            if (dx) dx[unit] = logical;
        if (!stopped && logical <= maxExtent)
            fitted = static_cast<int>(unit);
        else
            stopped = true;
    }
    if (fit) *fit = fitted;
    size->cx = static_cast<LONG>(std::lround(log_x(*dc, static_cast<double>(total))));
    size->cy = static_cast<LONG>(std::lround(log_y(*dc, f.ascent + f.descent)));
    return TRUE;
} catch (...) {
    return FALSE;
}

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* tm)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc || !tm) return FALSE;
    const FontCache& f = font_for(*dc);
    auto ly = [&](int v) { return static_cast<LONG>(std::lround(log_y(*dc, v))); };
    auto lx = [&](int v) { return static_cast<LONG>(std::lround(log_x(*dc, v))); };
    *tm = TEXTMETRICW{};
    tm->tmAscent = ly(f.ascent);
    tm->tmDescent = ly(f.descent);
    tm->tmHeight = tm->tmAscent + tm->tmDescent;
    tm->tmInternalLeading = ly(f.internal_leading);
    tm->tmExternalLeading = ly(f.external_leading);
    tm->tmAveCharWidth = lx(f.avg_width);
    tm->tmMaxCharWidth = lx(f.max_width);
    tm->tmWeight = f.lf.lfWeight <= 0 ? FW_NORMAL : f.lf.lfWeight;
    tm->tmDigitizedAspectX = dc->dpi_x;
    tm->tmDigitizedAspectY = dc->dpi_y;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFFFC;
    tm->tmDefaultChar = 0x30FB;
    tm->tmBreakChar = 0x20;
    tm->tmItalic = f.lf.lfItalic;
    tm->tmUnderlined = f.lf.lfUnderline;
    tm->tmStruckOut = f.lf.lfStrikeOut;
    // As on Windows, the low bit set means a variable-pitch font.
    const bool fixed = f.qfont.family().contains(QLatin1String("Mono"));
    tm->tmPitchAndFamily = static_cast<BYTE>((fixed ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE);
    tm->tmCharSet = f.lf.lfCharSet;
    return TRUE;
} catch (...) {
    return FALSE;
}

int GetTextFaceW(HDC hdc, int count, LPWSTR face)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc) return 0;
    const FontObject* font = dc->st.font ? dc->st.font : stock_font(SYSTEM_FONT);
    const std::u16string name(font->lf.lfFaceName);
    if (!face) return static_cast<int>(name.size()) + 1;
    if (count <= 0) return 0;
    const size_t n = std::min<size_t>(name.size(), static_cast<size_t>(count - 1));
    std::char_traits<char16_t>::copy(face, name.data(), n);
    face[n] = 0;
    return static_cast<int>(n);
} catch (...) {
    return 0;
}

namespace {

bool no_line_start(char32_t c)
{
    static const char16_t chars[] =
        u"、。，．・：；？！ー」』）〕］｝〉》】ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ々,.:;?!)]}";
    return std::char_traits<char16_t>::find(chars, std::char_traits<char16_t>::length(chars), static_cast<char16_t>(c));
}

bool no_line_end(char32_t c)
{
    static const char16_t chars[] = u"「『（〔［｛〈《【([{";
    return std::char_traits<char16_t>::find(chars, std::char_traits<char16_t>::length(chars), static_cast<char16_t>(c));
}

char32_t first_cp(const QString& s)
{
    return s.isEmpty() ? 0 : s.at(0).unicode();
}

struct Line {
    std::vector<Glyph> glyphs;
    // A whole paragraph's kept run, drawn from the font's cache as it stands when nothing changes it.
    const std::vector<Glyph>* kept = nullptr;
    std::vector<int> underline;
    int width = 0;
    const std::vector<Glyph>& run() const { return kept ? *kept : glyphs; }
};

// Breaks one paragraph into lines no wider than `limit`: after spaces, and between wide
// characters unless a closing mark would start a line or an opening one end it. A word wider
// than the line stays whole unless `break_words`.
std::vector<Line> break_paragraph(std::vector<Glyph> glyphs, std::vector<int> underline, int limit, bool break_words)
{
    std::vector<Line> lines;
    size_t start = 0;
    const size_t n = glyphs.size();
    auto is_space = [&](size_t i) {
        return glyphs[i].text == QLatin1String(" ") || glyphs[i].text == QString(QChar(0x3000));
    };
    auto can_break_before = [&](size_t i) {  // a line may start at glyph i
        if (i == 0 || i >= n) return false;
        if (is_space(i - 1) && !is_space(i)) return true;
        const char32_t a = first_cp(glyphs[i - 1].text), b = first_cp(glyphs[i].text);
        const bool wide = is_wide(a) || is_wide(b);
        return wide && !is_space(i) && !no_line_start(b) && !no_line_end(a);
    };
    auto emit_line = [&](size_t from, size_t to) {  // [from, to), trailing spaces dropped from the width
        Line l;
        for (size_t i = from; i < to; ++i) {
            l.glyphs.push_back(glyphs[i]);
            if (std::find(underline.begin(), underline.end(), static_cast<int>(i)) != underline.end())
                l.underline.push_back(static_cast<int>(i - from));
        }
        size_t end = to;
        while (end > from && is_space(end - 1))
            --end;
        for (size_t i = from; i < end; ++i)
            l.width += glyphs[i].advance;
        lines.push_back(std::move(l));
    };
    while (start < n) {
        int width = 0;
        size_t i = start, last_break = 0;
        bool have_break = false;
        for (; i < n; ++i) {
            if (i > start && can_break_before(i)) {
                last_break = i;
                have_break = true;
            }
            width += glyphs[i].advance;
            if (width > limit && !is_space(i) && i > start) break;
        }
        if (i >= n) {
            emit_line(start, n);
            break;
        }
        size_t cut;
        if (have_break) {
            cut = last_break;
        } else if (break_words) {
            cut = i;
        } else {
            // Keep the long word whole: the line runs to the next break opportunity.
            cut = i;
            while (cut < n && !can_break_before(cut))
                ++cut;
        }
        emit_line(start, cut);
        start = cut;
        while (start < n && is_space(start))
            ++start;
    }
    if (lines.empty()) lines.push_back(Line{});
    return lines;
}

}  // namespace

int DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rc, UINT format)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc || !rc || count < -1 || count > (1 << 20) || (count != 0 && !text)) return 0;
    GDI_RECORD(dc, "DrawTextW", rec_text(text, count), static_cast<const RECT*>(rc), format);
    const FontCache& f = font_for(*dc);
    // The caller's text as it stands, not copied: a label seldom holds anything the steps below
    // change, and those that change it make a text of their own. (Shaping keeps a copy of what it
    // keeps.)
    if (text && count < 0) count = static_cast<int>(std::char_traits<char16_t>::length(text));
    QString s = text && count > 0 ? QString::fromRawData(reinterpret_cast<const QChar*>(text), count) : QString();

    // Which of the characters the steps below look for the text holds, in one look.
    bool ampersands = false, tabs = false, breaks = false;
    for (const QChar ch : std::as_const(s)) {
        const char16_t c = ch.unicode();
        ampersands |= c == u'&';
        tabs |= c == u'\t';
        breaks |= c == u'\r' || c == u'\n';
    }

    // Menu prefixes: "&x" underlines x, "&&" is a literal ampersand.
    std::vector<int> prefix_units;
    if (!(format & DT_NOPREFIX) && ampersands) {
        QString plain;
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (s.at(i) == QChar(u'&') && i + 1 < s.size()) {
                ++i;
                if (s.at(i) != QChar(u'&') && !(format & DT_HIDEPREFIX))
                    prefix_units.push_back(static_cast<int>(plain.size()));
            }
            plain += s.at(i);
        }
        s = plain;
    }
    if ((format & DT_EXPANDTABS) && tabs) {
        const int tab = 8;
        QString out;
        for (QChar ch : s) {
            if (ch == QChar(u'\t')) {
                do
                    out += QChar(u' ');
                while (out.size() % tab);
            } else {
                out += ch;
            }
        }
        s = out;
    }

    const QRect box = device_rect(dc->st, rc->left, rc->top, rc->right, rc->bottom);
    const QRect area(QPoint(std::min(box.left(), box.right() + 1), box.top()), box.size());
    const int line_height = f.ascent + f.descent + ((format & DT_EXTERNALLEADING) ? f.external_leading : 0);
    const int limit = std::max(0, box.width());

    // Paragraphs, then lines: most texts are one line of one paragraph.
    QVarLengthArray<Line, 1> lines;
    const bool single = format & DT_SINGLELINE;
    QVarLengthArray<QString, 1> paragraphs;
    QVarLengthArray<qsizetype, 1> offsets;
    if (!breaks) {
        paragraphs.push_back(s);
        offsets.push_back(0);
    } else if (single) {
        QString joined;
        for (QChar ch : s)
            if (ch != QChar(u'\r') && ch != QChar(u'\n')) joined += ch;
        paragraphs.push_back(joined);
        offsets.push_back(0);
    } else {
        qsizetype begin = 0;
        for (qsizetype i = 0; i <= s.size(); ++i) {
            if (i == s.size() || s.at(i) == QChar(u'\r') || s.at(i) == QChar(u'\n')) {
                paragraphs.push_back(s.mid(begin, i - begin));
                offsets.push_back(begin);
                if (i + 1 < s.size() && s.at(i) == QChar(u'\r') && s.at(i + 1) == QChar(u'\n')) ++i;
                begin = i + 1;
            }
        }
    }
    // The ellipsis is shaped first: shaping can drop kept runs, and the lines below may draw
    // from them.
    const bool ellipsis = format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS);
    std::vector<Glyph> dots;
    if (ellipsis) {
        std::vector<Glyph> scratch;
        dots = shape(*dc, QStringLiteral("..."), false, scratch);
    }
    const bool breaking = (format & DT_WORDBREAK) && !single;
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        std::vector<Glyph> scratch;
        // An empty paragraph has no glyphs: nothing to find.
        const std::vector<Glyph>& shaped =
            paragraphs[p].isEmpty() ? scratch : shape(*dc, paragraphs[p], false, scratch);
        std::vector<int> underline;
        for (int u : prefix_units)
            if (u >= offsets[p] && u < offsets[p] + paragraphs[p].size())
                underline.push_back(static_cast<int>(u - offsets[p]));
        if (breaking) {
            for (Line& l : break_paragraph(shaped, underline, limit, format & DT_EDITCONTROL))
                lines.push_back(std::move(l));
        } else {
            Line l;
            // One paragraph is the last shaping of this call: its kept run stays as it is.
            if (&shaped == &scratch)
                l.glyphs = std::move(scratch);
            else if (paragraphs.size() == 1)
                l.kept = &shaped;
            else
                l.glyphs = shaped;
            l.underline = underline;
            l.width = run_width(l.run());
            lines.push_back(std::move(l));
        }
    }

    // Ellipses shorten lines that do not fit.
    if (ellipsis) {
        const int dots_width = run_width(dots);
        for (Line& l : lines) {
            if (l.width <= limit) continue;
            if (l.kept) {
                l.glyphs = *l.kept;
                l.kept = nullptr;
            }
            while (!l.glyphs.empty() && l.width + dots_width > limit) {
                l.width -= l.glyphs.back().advance;
                l.glyphs.pop_back();
            }
            l.glyphs.insert(l.glyphs.end(), dots.begin(), dots.end());
            l.width += dots_width;
        }
    }

    int max_width = 0;
    for (const Line& l : lines)
        max_width = std::max(max_width, l.width);
    const int total = static_cast<int>(lines.size()) * line_height;

    int top = area.top();
    if (single && (format & DT_VCENTER))
        top = area.top() + (area.height() - line_height) / 2;
    else if (single && (format & DT_BOTTOM))
        top = area.top() + area.height() - line_height;

    const int result_device = (single && (format & (DT_VCENTER | DT_BOTTOM))) ? top - area.top() + total : total;
    const int result = static_cast<int>(std::lround(log_y(*dc, result_device)));

    if (format & DT_CALCRECT) {
        const POINT br = to_logical(dc->st, {area.left() + max_width, area.top() + total});
        const POINT tl = to_logical(dc->st, {area.left(), area.top()});
        rc->right = rc->left + (br.x - tl.x);
        rc->bottom = rc->top + (br.y - tl.y);
        return result;
    }

    const QRect clip = area;
    const bool clipped = !(format & DT_NOCLIP);
    int y = top;
    for (const Line& l : lines) {
        if ((format & DT_EDITCONTROL) && !single && y + line_height > area.bottom() + 1 && y != top)
            break;  // a partly visible last line is left out
        int x = area.left();
        if (format & DT_CENTER)
            x = area.left() + (area.width() - l.width) / 2;
        else if (format & DT_RIGHT)
            x = area.left() + area.width() - l.width;
        RunOptions o;
        o.align = TA_LEFT | TA_TOP;
        o.clip = clipped ? &clip : nullptr;
        o.cell_background = dc->st.bk_mode == OPAQUE;
        o.underline = l.underline;
        draw_run(*dc, QPointF(x, y), l.run(), o);
        y += line_height;
    }
    return result;
} catch (...) {
    return 0;
}

int EnumFontFamiliesW(HDC hdc, LPCWSTR family, FONTENUMPROCW proc, LPARAM data)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc || !proc) return 0;
    static const char16_t* const suite_faces[] = {u"ＭＳ Ｐゴシック", u"ＭＳ ゴシック", u"ＭＳ Ｐ明朝",
                                                  u"ＭＳ 明朝",       u"MS UI Gothic",  u"メイリオ"};
    std::vector<std::u16string> names;
    for (const char16_t* f : suite_faces)
        names.emplace_back(f);
    for (const QString& f : QFontDatabase::families())
        if (!f.startsWith(QChar(u'@'))) names.push_back(ustr(f));
    int result = 1;
    std::vector<std::u16string> seen;
    for (const std::u16string& name : names) {
        if (name.size() >= LF_FACESIZE || std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
        seen.push_back(name);
        if (family && name != std::u16string(family)) continue;
        LOGFONTW lf{};
        lf.lfHeight = 16;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = name.front() > 0x7F ? SHIFTJIS_CHARSET : ANSI_CHARSET;
        lf.lfOutPrecision = 3;
        lf.lfQuality = DEFAULT_QUALITY;
        lf.lfPitchAndFamily = VARIABLE_PITCH;
        std::char_traits<char16_t>::copy(lf.lfFaceName, name.data(), name.size());
        TEXTMETRICW tm{};
        tm.tmHeight = 16;
        tm.tmAscent = 14;
        tm.tmDescent = 2;
        tm.tmWeight = FW_NORMAL;
        tm.tmCharSet = lf.lfCharSet;
        tm.tmPitchAndFamily = TMPF_FIXED_PITCH | TMPF_VECTOR | TMPF_TRUETYPE;
        result = proc(&lf, &tm, TRUETYPE_FONTTYPE, data);
        if (result == 0) break;
    }
    return result;
} catch (...) {
    return 0;
}
