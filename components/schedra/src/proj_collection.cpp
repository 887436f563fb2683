/*
 * Flattens a JSON value into pointers to its elements; they are borrowed, so the value must
 * outlive the vector and stay unchanged.
 */
#include "proj_collection.h"

namespace schedra {

std::vector<const common::Json*> JsonElements(const common::Json& value)
{
    std::vector<const common::Json*> elements;
    if (value.is_array() || value.is_object()) {
        for (const auto& element : value)
            elements.push_back(&element);
    } else if (!value.is_null() && !value.is_discarded()) {
        elements.push_back(&value);
    }
    return elements;
}

}  // namespace schedra
