#pragma once
// Test support: a JSON value read back checked against the one expected by text and kind
// (common::JsonSameValue), never by the library's ==, which takes 5 for 5.0 and a signed -1 for
// the unsigned 2^64 - 1. On a difference the failure names the first place where the two part and
// what stands there in each:
//
//     EXPECT_TRUE(same_json(read, expected));
//
// The expected value is written as a reader would get it (3u for a count read back from text, a
// parsed text, or as_read of a value made in memory).
#include <common/json_same.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace common::testing {

namespace json_same_detail {

inline std::string shown(const nlohmann::json& v)
{
    std::string text = v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (v.is_number_unsigned()) return text + " (unsigned)";
    if (v.is_number_integer()) return text + " (signed)";
    if (v.is_number_float()) return text + " (floating)";
    return text;
}

inline std::string step(const std::string& key)
{
    std::string out = "/";
    for (char c : key)
        out += c == '~' ? std::string("~0") : c == '/' ? std::string("~1") : std::string(1, c);
    return out;
}

// The JSON pointer of the first place where the two are not one value ("" for the top).
inline std::string first_difference(const nlohmann::json& a, const nlohmann::json& b)
{
    if (a.type() == b.type() && a.is_object()) {
        for (auto it = a.begin(); it != a.end(); ++it) {
            const auto other = b.find(it.key());
            if (other == b.end()) return step(it.key());
            if (!common::JsonSameValue(it.value(), *other))
                return step(it.key()) + first_difference(it.value(), *other);
        }
        for (auto it = b.begin(); it != b.end(); ++it)
            if (!a.contains(it.key())) return step(it.key());
    } else if (a.type() == b.type() && a.is_array()) {
        for (std::size_t i = 0; i < a.size() || i < b.size(); ++i) {
            if (i >= a.size() || i >= b.size()) return step(std::to_string(i));
            if (!common::JsonSameValue(a[i], b[i])) return step(std::to_string(i)) + first_difference(a[i], b[i]);
        }
    }
    return {};
}

inline std::string at(const nlohmann::json& v, const std::string& pointer)
{
    const nlohmann::json::json_pointer p(pointer);
    return v.contains(p) ? shown(v.at(p)) : "(nothing)";
}

}  // namespace json_same_detail

// A value made in memory as a reader of its text gets it: a number made from a signed type, but
// not below zero, is read as unsigned, and so on.
inline nlohmann::json as_read(const nlohmann::json& made)
{
    return nlohmann::json::parse(made.dump());
}

inline ::testing::AssertionResult same_json(const nlohmann::json& a, const nlohmann::json& b)
{
    if (common::JsonSameValue(a, b)) return ::testing::AssertionSuccess();
    using namespace json_same_detail;
    const std::string where = first_difference(a, b);
    return ::testing::AssertionFailure() << "the JSON values differ at \"" << where << "\": " << at(a, where) << " vs "
                                         << at(b, where) << "\n  " << shown(a) << "\n  " << shown(b);
}

}  // namespace common::testing
