/*
 * Packs flags into 16-bit words and back, maps format identifiers to versions, and moves node
 * groups to and from a stream. Nothing but its bit position identifies a flag, so each pack
 * function and its unpack partner must change together. The group block adds just a count of its
 * own; the bytes of a group come from SavePart and LoadPart, and groups are read back in the order
 * they were written.
 */
#include "project_stream_blocks.h"

#include <common/stream_io.h>
#include <common/stream_room.h>

#include <schedra/icommonnode.h>

#include "common_node.h"
#include "part_stream.h"

namespace schedra {

namespace {

constexpr std::uint16_t bit(bool on, int at)
{
    return on ? static_cast<std::uint16_t>(1u << at) : 0;
}

}  // namespace

std::uint16_t PackContentFlags(const ContentFlags& f)
{
    return bit(f.is_critical, 0) | bit(f.is_show_holiday, 1) | bit(f.has_embedded_object, 2) |
           bit(f.has_system_strings, 3) | bit(f.has_common_nodes, 4) | bit(f.is_auto_relocate, 5) |
           bit(f.is_optimize_critical, 6) | bit(f.has_extension_json, 7);
}

ContentFlags UnpackContentFlags(std::uint16_t w)
{
    ContentFlags f;
    f.is_critical = w & 0x01;
    f.is_show_holiday = w & 0x02;
    f.has_embedded_object = w & 0x04;
    f.has_system_strings = w & 0x08;
    f.has_common_nodes = w & 0x10;
    f.is_auto_relocate = w & 0x20;
    f.is_optimize_critical = w & 0x40;
    f.has_extension_json = w & 0x80;
    return f;
}

std::uint16_t PackViewFlags(const ViewFlags& f)
{
    // Mode 3 packs as 0x01 and mode 4 as 0x21. Any other mode leaves both bits clear, so the word
    // alone cannot restore it.
    const bool wide = f.page_set_mode == 3 || f.page_set_mode == 4;
    return bit(wide, 0) | bit(f.is_prev_month, 1) | bit(f.is_next_month, 2) | bit(f.is_prev_week, 3) |
           bit(f.is_next_week, 4) | bit(f.page_set_mode == 4, 5);
}

ViewFlags UnpackViewFlags(std::uint16_t w, SHORT page_set_mode)
{
    ViewFlags f;
    f.page_set_mode = page_set_mode;
    // Bit 5 counts only together with bit 0: a word of 0x20 keeps the mode passed in.
    if (w & 0x01) f.page_set_mode = (w & 0x20) ? 4 : 3;
    f.is_prev_month = w & 0x02;
    f.is_next_month = w & 0x04;
    f.is_prev_week = w & 0x08;
    f.is_next_week = w & 0x10;
    return f;
}

std::optional<LONG> FormatVersionForID(SHORT id)
{
    if (id <= 0) return kCurrentFormatVersion;
    if (id == 205) return 12;
    if (id == 110) return 11;
    if (id >= 60 && id <= 63) return 6;
    return std::nullopt;
}

HRESULT SaveCommonNodes(std::span<const platform::ComPtr<IUnknown>> groups, IStream* stream, BOOL fClearDirty)
{
    // The count is stored in 16 bits, so a longer list is refused before anything is written.
    if (groups.size() > 0xFFFF) return E_INVALIDARG;
    HRESULT hr = common::write_u16(stream, static_cast<std::uint16_t>(groups.size()));
    for (const auto& group : groups) {
        if (FAILED(hr)) break;
        hr = SavePart(group.get(), stream, fClearDirty);
    }
    return hr;
}

HRESULT LoadCommonNodes(IUnknown* document, IStream* stream, std::vector<platform::ComPtr<IUnknown>>& groups)
{
    std::uint16_t count = 0;
    HRESULT hr = common::read_u16(stream, count);
    if (FAILED(hr)) return hr;
    // Every group's stream takes at least its collection words, so a count beyond the bytes left
    // is damage.
    if (!common::StreamHolds(stream, count)) return E_FAIL;
    for (std::uint16_t i = 0; i < count; ++i) {
        platform::ComPtr<ICommonNode> group;
        hr = CCommonNode::create_instance(nullptr, IID_ICommonNode, group.put_void());
        if (FAILED(hr)) return hr;
        // The group gets its document before its stream is read; if the read fails, the link is
        // taken back before the group is released.
        group->put_Document(document);
        hr = LoadPart(group.get(), stream);
        if (FAILED(hr)) {
            group->put_Document(nullptr);
            return hr;
        }
        platform::ComPtr<IUnknown> unk;
        group->QueryInterface(IID_IUnknown, unk.put_void());
        groups.push_back(std::move(unk));
    }
    return S_OK;
}

}  // namespace schedra
