/*
 * Hands out and records 16-bit numbers for the objects of one owner. Register is the centre: it
 * moves a live earlier holder to a number from NextFreeID, has renumber write that number into the
 * object, then advances last_ through note_taken and files the newcomer. last_ is the highest
 * number seen until wrapped_ is set, and afterwards the place where the next search starts.
 */
#include "act_mapper.h"

#include <platform/com/com_ptr.h>

#include <schedra/iprojact.h>
#include <schedra/iprojlayer.h>

namespace schedra {

using platform::ComPtr;

std::uint16_t CActMapper::NextFreeID()
{
    if (!wrapped_) {
        if (last_ < kLast) return static_cast<std::uint16_t>(last_ + 1);
        wrapped_ = true;
        return FindFree(0);
    }
    // A search that ran off the end starts again from 0, so numbers let go below are found.
    return FindFree(last_ >= kLast ? 0 : last_);
}

std::uint16_t CActMapper::FindFree(std::uint32_t start) const
{
    for (std::uint32_t k = start; k < kLast; ++k)
        if (!map_.contains(static_cast<std::uint16_t>(k))) return static_cast<std::uint16_t>(k);
    return kNone;
}

bool CActMapper::renumber(IUnknown* object, std::uint16_t fresh)
{
    if (ComPtr<IProjAct> act; SUCCEEDED(object->QueryInterface(IID_IProjAct, act.put_void())) && act) {
        SHORT layer_id = -1;
        ComPtr<IUnknown> layer_unk;
        act->get_Layer(layer_unk.put());
        if (auto layer = layer_unk ? layer_unk.query<IProjLayer>() : ComPtr<IProjLayer>())
            layer->get_LayerID(&layer_id);
        // The layer number fills the high half and the fresh number the low half: layer 2 and
        // number 5 give 0x00020005. Without a readable layer the high half is 0xFFFF.
        act->put_ActID(
            static_cast<LONG>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(layer_id)) << 16 | fresh));
        return true;
    }
    if (ComPtr<IProjLayer> layer; SUCCEEDED(object->QueryInterface(IID_IProjLayer, layer.put_void())) && layer) {
        layer->put_LayerID(static_cast<SHORT>(fresh));
        return true;
    }
    return false;
}

void CActMapper::note_taken(std::uint16_t number)
{
    if (!wrapped_) {
        if (number != kNone && number > last_) last_ = number;
        if (last_ == kLast) wrapped_ = true;
        return;
    }
    last_ = FindFree(last_ >= kLast ? 0 : last_);
}

void CActMapper::Register(std::uint16_t number, IUnknown* object)
{
    std::uint16_t taken = number;
    const auto found = map_.find(number);
    IUnknown* const occupant = found == map_.end() ? nullptr : found->second;
    if (occupant && occupant != object && (!is_member_ || is_member_(occupant))) {
        // The occupant is still in the map here, so the fresh number cannot equal the contested
        // one.
        const std::uint16_t fresh = NextFreeID();
        if (!renumber(occupant, fresh)) return;
        ++moved_;
        if (fresh != kNone) map_[fresh] = occupant;
        taken = fresh;
    }
    // After a move only the fresh number needs noting, since the contested one was noted when
    // first filed.
    note_taken(taken);
    map_[number] = object;
}

void CActMapper::Clear()
{
    map_.clear();
    wrapped_ = false;
    last_ = 0;
}

IUnknown* CActMapper::Lookup(std::uint16_t number) const
{
    const auto found = map_.find(number);
    return found == map_.end() ? nullptr : found->second;
}

}  // namespace schedra
