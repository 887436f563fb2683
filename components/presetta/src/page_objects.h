#pragma once
// Which object a defaults page edits: the pages are handed an object list (an object of their
// own kind, or the system defaults object with it) and look through it in order, stopping at
// the first object that is the system defaults object. The object edited is the one that object
// offers, else the last one found before it.
#include <presetta/iveltasystem.h>

#include <platform/com/com_ptr.h>

#include <vector>

namespace presetta {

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
        if (SUCCEEDED(object->QueryInterface(IID_IVeltaSystem, system.put_void())) && system) {
            found.system = system;
            break;
        }
    }
    return found;
}

}  // namespace presetta
