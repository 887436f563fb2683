#pragma once
// Pieces that the activity and node records share: the font block, the leader, the blocks of
// objects the records can carry (embedded objects and extension data), and the refusal of a
// record written by a newer program.
//
// The extension-data block is read past and dropped: its length is checked against what the
// stream holds, and no class is created because a record names it. The embedded object's block
// is read by EmbeddedObject (embedded_object.h), which creates only the suite's file objects.
#include <common/stream_io.h>
#include <platform/com/com_ptr.h>
#include <platform/storage/font.h>
#include <platform/storage/stream.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <schedra/iprojleader.h>
#include <type_traits>

namespace schedra {

// A run of fixed-width little-endian fields read in one call and then taken in their order: a
// project holds tens of thousands of records, and a stream call for each field of each of them
// was a good part of reading one.
template <std::size_t N> class FieldRun {
public:
    HRESULT read(IStream* stream) { return common::read_exact(stream, bytes_); }
    template <typename T> T take()
    {
        static_assert(std::is_arithmetic_v<T>);
        using U = std::conditional_t<sizeof(T) == 8, std::uint64_t,
                                     std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint16_t>>;
        static_assert(sizeof(U) == sizeof(T));
        U v = 0;
        for (std::size_t i = 0; i < sizeof(U); ++i)
            v |= static_cast<U>(static_cast<U>(bytes_[at_ + i]) << (8 * i));
        at_ += sizeof(U);
        return std::bit_cast<T>(v);
    }

private:
    std::array<std::uint8_t, N> bytes_{};
    std::size_t at_ = 0;
};

// The variant form of the font (an object of the standard font class).
HRESULT WriteFontVariant(IStream* stream, IFontDisp* font);
// Whether an object's own font was changed since it was last saved. The font putters of the
// object faces change the font alone, not the object: the object asks its font.
bool FontIsDirty(IFontDisp* font);
// A font from its variant form; a value that is no font leaves `font` null (S_OK).
HRESULT ReadFontVariant(IStream* stream, platform::ComPtr<IFontDisp>& font);

// A class id, u32 n, then n bytes of a compound-file image (an extension-data object).
HRESULT SkipObjectBlock(IStream* stream);

// A new leader label read from its record.
HRESULT ReadLeader(IStream* stream, platform::ComPtr<IProjLeader>& leader);

// The message that a record comes from a newer program; answers E_FAIL for the reader to pass on.
// Inside a whole project whose own version this program knows, a record claiming a newer revision
// is garbage in a damaged file, not a newer program's work: no message, and the project's reader
// learns it from its open RecordRepairs and reports the damage once.
HRESULT RefuseNewerRecord();

// The repairs made while records are read: a reader that meets a value no writer produces and
// reads it as the nearest sound one (an activity whose node index names no node keeps the
// activity without that node) notes it here, so that the reader of the whole project can tell
// the user once. A note goes to the innermost log open on the reading thread; with none open (a
// record read on its own) there is nobody to tell and it is dropped.
class RecordRepairs {
public:
    RecordRepairs();
    ~RecordRepairs();
    RecordRepairs(const RecordRepairs&) = delete;
    RecordRepairs& operator=(const RecordRepairs&) = delete;

    int count() const { return count_; }
    static void note();
    // Whether a record read under this log claimed a revision newer than its reader knows.
    bool newer_record() const { return newer_record_; }
    // Notes such a record in the innermost open log; false when none is open.
    static bool note_newer_record();

private:
    RecordRepairs* outer_;
    int count_ = 0;
    bool newer_record_ = false;
};

}  // namespace schedra
