#pragma once
// Which object a defaults page edits: the pages are handed an object list (an object of their
// own kind, or the system defaults object with it) and look through it in order, stopping at
// the first object that is the system defaults object. The object edited is the one that object
// offers, else the last one found before it.
#include <platform/com/com_ptr.h>

#include <vector>

namespace presetta {

// The system defaults object's own interface (IVeltaSystem); the pages only hold it.
inline constexpr IID kVeltaSystemFace = make_guid("44904292-A2ED-11D3-A822-00104B115836");

template <typename Face> struct PageObjects {
    platform::ComPtr<Face> target;
    platform::ComPtr<IUnknown> system;
};

template <typename Face> PageObjects<Face> find_page_objects(const std::vector<platform::ComPtr<IUnknown>>& objects)
{
    PageObjects<Face> found;
    for (const auto& object : objects) {
        if (!object) continue;
        if (auto face = object.template query<Face>()) found.target = face;
        platform::ComPtr<IUnknown> system;
        if (SUCCEEDED(object->QueryInterface(kVeltaSystemFace, system.put_void())) && system) {
            found.system = system;
            break;
        }
    }
    return found;
}

}  // namespace presetta
