#pragma once
// The enhanced-metafile byte format: record type numbers and little-endian byte helpers shared
// by the writer and the player.
#include <platform/gdi/types.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace platform::gdi::emf {

enum Record : std::uint32_t {
    EMR_HEADER = 1,
    EMR_POLYBEZIER = 2,
    EMR_POLYGON = 3,
    EMR_POLYLINE = 4,
    EMR_POLYBEZIERTO = 5,
    EMR_POLYLINETO = 6,
    EMR_POLYPOLYLINE = 7,
    EMR_POLYPOLYGON = 8,
    EMR_SETWINDOWEXTEX = 9,
    EMR_SETWINDOWORGEX = 10,
    EMR_SETVIEWPORTEXTEX = 11,
    EMR_SETVIEWPORTORGEX = 12,
    EMR_SETBRUSHORGEX = 13,
    EMR_EOF = 14,
    EMR_SETPIXELV = 15,
    EMR_SETMAPMODE = 17,
    EMR_SETBKMODE = 18,
    EMR_SETPOLYFILLMODE = 19,
    EMR_SETROP2 = 20,
    EMR_SETSTRETCHBLTMODE = 21,
    EMR_SETTEXTALIGN = 22,
    EMR_SETTEXTCOLOR = 24,
    EMR_SETBKCOLOR = 25,
    EMR_OFFSETCLIPRGN = 26,
    EMR_MOVETOEX = 27,
    EMR_EXCLUDECLIPRECT = 29,
    EMR_INTERSECTCLIPRECT = 30,
    EMR_SCALEVIEWPORTEXTEX = 31,
    EMR_SCALEWINDOWEXTEX = 32,
    EMR_SAVEDC = 33,
    EMR_SETWORLDTRANSFORM = 35,
    EMR_MODIFYWORLDTRANSFORM = 36,
    EMR_RESTOREDC = 34,
    EMR_SELECTOBJECT = 37,
    EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39,
    EMR_DELETEOBJECT = 40,
    EMR_ELLIPSE = 42,
    EMR_RECTANGLE = 43,
    EMR_ROUNDRECT = 44,
    EMR_ARC = 45,
    EMR_CHORD = 46,
    EMR_PIE = 47,
    EMR_LINETO = 54,
    EMR_ARCTO = 55,
    EMR_POLYDRAW = 56,
    EMR_SETARCDIRECTION = 57,
    EMR_BEGINPATH = 59,
    EMR_ENDPATH = 60,
    EMR_CLOSEFIGURE = 61,
    EMR_FILLPATH = 62,
    EMR_STROKEANDFILLPATH = 63,
    EMR_STROKEPATH = 64,
    EMR_SELECTCLIPPATH = 67,
    EMR_ABORTPATH = 68,
    EMR_FILLRGN = 71,
    EMR_FRAMERGN = 72,
    EMR_INVERTRGN = 73,
    EMR_PAINTRGN = 74,
    EMR_EXTSELECTCLIPRGN = 75,
    EMR_BITBLT = 76,
    EMR_STRETCHBLT = 77,
    EMR_STRETCHDIBITS = 81,
    EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_EXTTEXTOUTW = 84,
    EMR_POLYBEZIER16 = 85,
    EMR_POLYGON16 = 86,
    EMR_POLYLINE16 = 87,
    EMR_POLYBEZIERTO16 = 88,
    EMR_POLYLINETO16 = 89,
    EMR_POLYPOLYLINE16 = 90,
    EMR_POLYPOLYGON16 = 91,
    EMR_POLYDRAW16 = 92,
    EMR_CREATEMONOBRUSH = 93,
    EMR_CREATEDIBPATTERNBRUSHPT = 94,
    EMR_EXTCREATEPEN = 95,
    EMR_ALPHABLEND = 114,
    EMR_GRADIENTFILL = 118,
};

constexpr std::uint32_t kSignature = 0x464D4520;  // " EMF"
constexpr std::uint32_t kVersion = 0x00010000;
constexpr std::uint32_t kStockFlag = 0x80000000;
constexpr std::uint32_t kHeaderSize = 108;  // with both header extensions
constexpr std::uint32_t kLogFontSize = 92;
constexpr std::uint32_t GM_COMPATIBLE = 1;

// Appends little-endian values byte by byte; records are opened with begin() and closed with
// end(), which pads to four bytes and fills in the size.
class Writer {
public:
    std::vector<std::uint8_t> bytes;
    std::uint32_t records = 0;

    void u8(std::uint8_t v) { bytes.push_back(v); }
    void u16(std::uint16_t v)
    {
        u8(static_cast<std::uint8_t>(v));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            u8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void f32(float f)
    {
        std::uint32_t v;
        std::memcpy(&v, &f, 4);
        u32(v);
    }
    void rect(const RECT& r)
    {
        i32(r.left);
        i32(r.top);
        i32(r.right);
        i32(r.bottom);
    }
    void point(LONG x, LONG y)
    {
        i32(x);
        i32(y);
    }
    void pad()
    {
        while (bytes.size() % 4)
            u8(0);
    }
    size_t begin(std::uint32_t type)
    {
        const size_t at = bytes.size();
        u32(type);
        u32(0);
        return at;
    }
    void end(size_t at)
    {
        pad();
        patch32(at + 4, static_cast<std::uint32_t>(bytes.size() - at));
        ++records;
    }
    void patch32(size_t at, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    }
};

// Reads little-endian values from one record; every read is checked against the record's end
// and a failed read leaves ok() false.
class Reader {
public:
    Reader(const std::uint8_t* data, size_t size) : d_(data), n_(size) {}
    bool ok() const { return ok_; }
    size_t size() const { return n_; }
    bool has(size_t at, size_t len) const { return at <= n_ && len <= n_ - at; }
    std::uint32_t u32(size_t at)
    {
        if (!has(at, 4)) return fail();
        return static_cast<std::uint32_t>(d_[at]) | (static_cast<std::uint32_t>(d_[at + 1]) << 8) |
               (static_cast<std::uint32_t>(d_[at + 2]) << 16) | (static_cast<std::uint32_t>(d_[at + 3]) << 24);
    }
    std::int32_t i32(size_t at) { return static_cast<std::int32_t>(u32(at)); }
    float f32(size_t at)
    {
        const std::uint32_t v = u32(at);
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
    std::uint16_t u16(size_t at)
    {
        if (!has(at, 2)) return static_cast<std::uint16_t>(fail());
        return static_cast<std::uint16_t>(d_[at] | (d_[at + 1] << 8));
    }
    std::int16_t i16(size_t at) { return static_cast<std::int16_t>(u16(at)); }
    std::uint8_t u8(size_t at)
    {
        if (!has(at, 1)) return static_cast<std::uint8_t>(fail());
        return d_[at];
    }
    RECT rect(size_t at) { return {i32(at), i32(at + 4), i32(at + 8), i32(at + 12)}; }
    POINT point(size_t at) { return {i32(at), i32(at + 4)}; }

private:
    std::uint32_t fail()
    {
        ok_ = false;
        return 0;
    }
    const std::uint8_t* d_;
    size_t n_;
    bool ok_ = true;
};

}  // namespace platform::gdi::emf
