#pragma once
// CActMapper: the registry of the 16-bit numbers in use inside one owner: the activity numbers
// of a layer (the low half of each ActID) and the layer numbers of a project document. Numbers
// 0 to 65533 are handed out, 65535 means none. Until the registry wraps, new numbers run upward
// from 1 past the highest one seen, so a number let go is not handed out again; once 65534 has
// been taken, free numbers are searched for.
//
// Registering a number that is taken moves the earlier holder to a fresh number (an activity
// gets a new ActID, a layer a new LayerID) and files the newcomer under the number it asked
// for. The registry holds no references: before it touches an earlier holder it asks the
// owner's `is_member` whether that object is still one of its own, and files over a holder the
// owner has let go.
#include <platform/com/unknown.h>

#include <cstdint>
#include <functional>
#include <unordered_map>

namespace schedra {

class CActMapper {
public:
    static constexpr std::uint16_t kNone = 0xFFFF;
    static constexpr std::uint16_t kLast = 65534;  // taking it wraps the registry

    using MemberTest = std::function<bool(IUnknown*)>;
    explicit CActMapper(MemberTest is_member = {}) : is_member_(std::move(is_member)) {}

    // The number the next object gets; registers nothing (it may set the wrapped state).
    std::uint16_t NextFreeID();
    // The first number from `start` upward that is not taken, kNone when there is none.
    std::uint16_t FindFree(std::uint32_t start) const;
    // Files the object under the number, moving an earlier holder to a fresh number.
    void Register(std::uint16_t number, IUnknown* object);
    // Lets the number go; what is handed out next does not change.
    void Remove(std::uint16_t number) { map_.erase(number); }
    void Clear();

    // The object filed under the number, or null.
    IUnknown* Lookup(std::uint16_t number) const;
    std::size_t size() const { return map_.size(); }
    bool wrapped() const { return wrapped_; }
    // How many earlier holders Register has moved to a fresh number (each one changed).
    std::size_t moved() const { return moved_; }
    // Room for this many numbers, for a registry about to be filled at once.
    void reserve(std::size_t n) { map_.reserve(n); }

private:
    // Gives the object the fresh number as its ActID (low half) or LayerID; false when it is
    // neither an activity nor a layer.
    static bool renumber(IUnknown* object, std::uint16_t fresh);
    void note_taken(std::uint16_t number);

    std::unordered_map<std::uint16_t, IUnknown*> map_;  // borrowed pointers
    bool wrapped_ = false;
    std::uint16_t last_ = 0;
    std::size_t moved_ = 0;
    MemberTest is_member_;
};

}  // namespace schedra
