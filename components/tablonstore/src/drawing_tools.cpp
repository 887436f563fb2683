/*
 * Shares GDI pens, brushes and fonts among users that ask for the same description, through three
 * reference-counted caches. An Acquire function returns the existing handle with its count raised,
 * or makes the object on first use. ReleaseTool finds the owning cache from the handle alone and
 * deletes the object with its last user. Every successful acquire therefore needs exactly one
 * release, and callers must not delete a handle themselves.
 */
#include "drawing_tools.h"

#include <platform/gdi/api.h>

#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

namespace tablonstore {

namespace {

// One cache: the handle of each description and how many users it has, and the way back from a
// handle to its entry for the release.
template <typename Key> class ToolCache {
public:
    // Runs make only when the key is new. A failed creation is not stored, so the caller owes no
    // release and the next request tries again.
    template <typename Make> HGDIOBJ acquire(const Key& key, Make&& make)
    {
        if (auto it = entries_.find(key); it != entries_.end()) {
            ++it->second.users;
            return it->second.handle;
        }
        HGDIOBJ handle = make();
        if (!handle) return nullptr;
        auto it = entries_.emplace(key, Entry{handle, 1}).first;
        // Keeping the iterator is sound because std::map iterators survive the insertion and
        // removal of other entries.
        by_handle_.emplace(handle, it);
        return handle;
    }
    // True when the handle was this cache's.
    bool release(HGDIOBJ handle)
    {
        auto found = by_handle_.find(handle);
        if (found == by_handle_.end()) return false;
        auto it = found->second;
        // After two acquires of one key, the first release leaves one user and the second deletes
        // the object.
        if (--it->second.users == 0) {
            DeleteObject(it->second.handle);
            // The handle must leave this index too, since GDI may give the same value to a later
            // object.
            by_handle_.erase(found);
            entries_.erase(it);
        }
        return true;
    }
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        HGDIOBJ handle;
        long users;
    };
    std::map<Key, Entry> entries_;
    std::unordered_map<HGDIOBJ, typename std::map<Key, Entry>::iterator> by_handle_;
};

using PenKey = std::tuple<SHORT, SHORT, COLORREF>;
using BrushKey = std::tuple<UINT, COLORREF, ULONG_PTR>;
using FontKey = std::tuple<LONG, LONG, LONG, BYTE, BYTE, BYTE, BYTE, std::u16string>;

// The caches are used from the thread that makes the draw objects only (the apartment thread).
// They outlive every object: one released while the process ends still finds its cache.
ToolCache<PenKey>& pens()
{
    static auto* cache = new ToolCache<PenKey>;
    return *cache;
}
ToolCache<BrushKey>& brushes()
{
    static auto* cache = new ToolCache<BrushKey>;
    return *cache;
}
ToolCache<FontKey>& fonts()
{
    static auto* cache = new ToolCache<FontKey>;
    return *cache;
}

HPEN make_pen(SHORT line_type, SHORT width, COLORREF color)
{
    // A negative width would turn into a huge unsigned number, so it counts as 0.
    const DWORD w = static_cast<DWORD>(width < 0 ? 0 : width);
    DWORD dashes[6] = {};
    DWORD count = 0;
    DWORD style = PS_SOLID;
    auto pattern = [&](std::initializer_list<DWORD> lengths) {
        style = PS_USERSTYLE;
        // Dash and gap lengths scale with the pen: at width 4, line type 3 gives 36, 12, 12, 12. A
        // pattern may have at most the six entries dashes can hold.
        for (DWORD n : lengths)
            dashes[count++] = n * w;
    };
    switch (line_type) {
    case 1:
        pattern({3, 3});
        break;
    case 2:
        pattern({6, 3});
        break;
    case 3:
        pattern({9, 3, 3, 3});
        break;
    case 4:
        pattern({8, 2, 2, 2, 2, 2});
        break;
    case 5:
        style = PS_NULL;
        break;
    default:
        break;
    }
    const LOGBRUSH brush{BS_SOLID, color, 0};
    // ExtCreatePen accepts a dash array only with PS_USERSTYLE; the other styles need a zero count
    // and a null pointer.
    return ExtCreatePen(PS_GEOMETRIC | style | PS_ENDCAP_SQUARE | PS_JOIN_MITER, w, &brush, count,
                        count ? dashes : nullptr);
}

}  // namespace

HPEN AcquirePen(SHORT line_type, SHORT width, COLORREF color)
{
    return static_cast<HPEN>(
        pens().acquire(PenKey{line_type, width, color}, [&] { return make_pen(line_type, width, color); }));
}

HBRUSH AcquireBrush(UINT style, COLORREF color, ULONG_PTR hatch)
{
    // The hatch is part of the key even for solid brushes, where GDI ignores it, so pass one
    // constant value there to share a handle.
    return static_cast<HBRUSH>(brushes().acquire(BrushKey{style, color, hatch}, [&] {
        const LOGBRUSH lb{style, color, hatch};
        return CreateBrushIndirect(&lb);
    }));
}

HFONT AcquireFont(const LOGFONTW& lf)
{
    std::u16string face;
    // Stops at the terminator, so leftover characters behind it cannot split equal faces into two
    // entries; a name filling the whole array is also handled.
    for (int i = 0; i < LF_FACESIZE && lf.lfFaceName[i]; ++i)
        face.push_back(lf.lfFaceName[i]);
    const FontKey key{lf.lfHeight,    lf.lfWidth,     lf.lfWeight,  lf.lfItalic,
                      lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet, std::move(face)};
    return static_cast<HFONT>(fonts().acquire(key, [&] { return CreateFontIndirectW(&lf); }));
}

HGDIOBJ StockTool(int index)
{
    static const HGDIOBJ null_pen = GetStockObject(NULL_PEN), black_pen = GetStockObject(BLACK_PEN),
                         null_brush = GetStockObject(NULL_BRUSH), white_brush = GetStockObject(WHITE_BRUSH);
    switch (index) {
    case NULL_PEN: return null_pen;
    case BLACK_PEN: return black_pen;
    case NULL_BRUSH: return null_brush;
    case WHITE_BRUSH: return white_brush;
    default: return GetStockObject(index);
    }
}

void ReleaseTool(HGDIOBJ handle)
{
    // Most objects without a frame or fill hold these: no cache needs to be asked.
    if (!handle || handle == StockTool(NULL_PEN) || handle == StockTool(NULL_BRUSH) || handle == StockTool(BLACK_PEN) ||
        handle == StockTool(WHITE_BRUSH))
        return;
    // A live handle belongs to at most one cache, so the search ends at the first that knows it.
    // One that no cache knows is left untouched.
    if (pens().release(handle) || brushes().release(handle)) return;
    fonts().release(handle);
}

// Counts distinct live objects, not users: a pen shared by three elements adds 1.
std::size_t CachedToolCount()
{
    return pens().size() + brushes().size() + fonts().size();
}

}  // namespace tablonstore
