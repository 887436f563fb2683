// Text from files (XML attributes, registry values) converted to every automation type, and
// read as a date. The input is UTF-16 text (little-endian pairs).
#include <platform/com.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// With FUZZ_WRITE_SEEDS set to a folder, the dates and times the conversions themselves write as
// text (a day alone, a time alone, both) are written there as seeds.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* folder = std::getenv("FUZZ_WRITE_SEEDS");
    if (!folder || !*folder) return 0;
    int n = 0;
    for (const double day : {45383.0, 0.354166666666, 45383.771527777777, -1.25}) {
        VARIANT date;
        VariantInit(&date);
        date.vt = VT_DATE;
        date.date = day;
        VARIANT text;
        VariantInit(&text);
        if (FAILED(VariantChangeType(&text, &date, 0, VT_BSTR))) std::abort();
        std::ofstream out(std::filesystem::path(folder) / ("w-date" + std::to_string(n++)), std::ios::binary);
        for (const char16_t* c = text.bstrVal; c && *c; ++c) {
            out.put(static_cast<char>(*c & 0xff));
            out.put(static_cast<char>(*c >> 8));
        }
        VariantClear(&text);
    }
    std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::u16string text;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    platform::Variant src(text);
    static const VARTYPE kTypes[] = {VT_I1, VT_I2, VT_I4, VT_I8,   VT_UI1,  VT_UI2,  VT_UI4, VT_UI8,
                                     VT_R4, VT_R8, VT_CY, VT_DATE, VT_BOOL, VT_BSTR, VT_INT, VT_UINT};
    for (VARTYPE vt : kTypes) {
        VARIANT out;
        VariantInit(&out);
        if (SUCCEEDED(VariantChangeType(&out, src.ptr(), VARIANT_ALPHABOOL, vt))) {
            VARIANT back;
            VariantInit(&back);
            VariantChangeType(&back, &out, 0, VT_BSTR);
            VariantClear(&back);
        }
        VariantClear(&out);
    }
    DATE d = 0;
    std::u16string z = text;
    if (SUCCEEDED(VarDateFromStr(z.c_str(), 0x0411, 0, &d))) {
        SYSTEMTIME st{};
        VariantTimeToSystemTime(d, &st);
    }
    platform::DateTime dt;
    dt.ParseDateTime(text);
    (void)dt.Format(text);
    return 0;
}
