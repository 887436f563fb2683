#pragma once
// Task memory and automation strings.
//
// A BSTR points at UTF-16 text preceded by its byte length (a 32-bit value just before the
// first character) and followed by a NUL; embedded NULs are kept. A null BSTR is the empty
// string.
#include <platform/com/types.h>

#include <cstddef>
#include <string>
#include <string_view>

LPVOID CoTaskMemAlloc(SIZE_T cb);
LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb);
void CoTaskMemFree(LPVOID pv);

BSTR SysAllocString(const OLECHAR* psz);
BSTR SysAllocStringLen(const OLECHAR* pch, UINT cch);
BSTR SysAllocStringByteLen(const char* psz, UINT len);
INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz);
INT SysReAllocStringLen(BSTR* pbstr, const OLECHAR* pch, UINT cch);
void SysFreeString(BSTR bstr);
UINT SysStringLen(BSTR bstr);
UINT SysStringByteLen(BSTR bstr);

namespace platform {

// A BSTR from UTF-16 text of any length (embedded NULs kept); null on allocation failure.
BSTR bstr_from(std::u16string_view s);
namespace detail {
// A BSTR with room for `capacity` units whose text is not yet written; null on failure.
BSTR bstr_reserve(std::size_t capacity) noexcept;
// Gives a reserved BSTR its final length (at most its capacity), its NUL, and back the room it
// does not use.
BSTR bstr_settle(BSTR b, std::size_t length) noexcept;
}  // namespace detail
// A BSTR written in place: `fill(OLECHAR* text)` writes at most `capacity` units and answers how
// many it wrote. Saves building the text elsewhere and copying it in. Null on allocation failure.
template <typename Fill> BSTR bstr_build(std::size_t capacity, Fill&& fill)
{
    BSTR b = detail::bstr_reserve(capacity);
    if (!b) return nullptr;
    return detail::bstr_settle(b, fill(b));
}
// The text of a BSTR by its length prefix; a null BSTR gives the empty string.
inline std::u16string_view bstr_view(BSTR b)
{
    return b ? std::u16string_view(b, SysStringLen(b)) : std::u16string_view();
}

// Owns one BSTR.
class Bstr {
public:
    Bstr() noexcept = default;
    explicit Bstr(std::u16string_view s) : b_(bstr_from(s)) {}
    explicit Bstr(const OLECHAR* s) : b_(SysAllocString(s)) {}
    Bstr(const Bstr& o) : b_(o.b_ ? SysAllocStringLen(o.b_, SysStringLen(o.b_)) : nullptr) {}
    Bstr(Bstr&& o) noexcept : b_(o.b_) { o.b_ = nullptr; }
    Bstr& operator=(Bstr o) noexcept
    {
        std::swap(b_, o.b_);
        return *this;
    }
    ~Bstr() { SysFreeString(b_); }

    static Bstr adopt(BSTR b) noexcept
    {
        Bstr r;
        r.b_ = b;
        return r;
    }
    // Frees what is held and answers the address for a BSTR* out-parameter.
    BSTR* put() noexcept
    {
        SysFreeString(b_);
        b_ = nullptr;
        return &b_;
    }
    [[nodiscard]] BSTR detach() noexcept
    {
        BSTR b = b_;
        b_ = nullptr;
        return b;
    }
    // A new copy for an out-parameter.
    BSTR copy() const { return b_ ? SysAllocStringLen(b_, SysStringLen(b_)) : nullptr; }

    BSTR get() const noexcept { return b_; }
    operator BSTR() const noexcept { return b_; }
    std::u16string_view view() const noexcept { return bstr_view(b_); }
    std::u16string str() const { return std::u16string(view()); }
    UINT length() const noexcept { return SysStringLen(b_); }
    bool empty() const noexcept { return length() == 0; }

private:
    BSTR b_ = nullptr;
};

}  // namespace platform
