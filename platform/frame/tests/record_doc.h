#pragma once
// A document whose file is a plain archive of counted records: the count, then each record's
// number and name. Shared by the framework's tests, its fuzz target and its benchmark.
#include <platform/archive/archive.h>
#include <platform/frame/document.h>

#include <cstdint>
#include <string>
#include <vector>

namespace frame_test {

class RecordDoc : public platform::frame::Document {
public:
    struct Record {
        std::int32_t number = 0;
        std::u16string name;
        bool operator==(const Record&) const = default;
    };
    std::vector<Record> records;
    // Storing throws after the first record's number (a save that fails half way).
    bool fail_half_way = false;
    int serialized = 0;

    BOOL UsesPlainArchive() const override { return TRUE; }
    void Serialize(platform::Archive& ar) override
    {
        ++serialized;
        if (ar.is_storing()) {
            ar.write_count(records.size());
            for (const Record& r : records) {
                ar << r.number;
                if (fail_half_way) platform::frame::AfxThrowOleException(E_FAIL);
                ar.write_string(r.name);
            }
            return;
        }
        read_records(ar, records);
    }
    void DeleteContents() override { records.clear(); }

    // The records as the archive alone reads them; a count beyond what the bytes left can hold
    // (a number and at least one byte of name each) is refused before anything is made for it.
    static void read_records(platform::Archive& ar, std::vector<Record>& out)
    {
        const std::uint64_t n = ar.read_count();
        if (n > ar.remaining() / 5) throw platform::ArchiveException(platform::ArchiveException::endOfFile);
        out.reserve(static_cast<std::size_t>(n));
        for (std::uint64_t i = 0; i < n; ++i) {
            Record r;
            ar >> r.number;
            r.name = ar.read_string();
            out.push_back(std::move(r));
        }
    }
};

}  // namespace frame_test
