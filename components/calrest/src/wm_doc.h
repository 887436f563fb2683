#pragma once
// CWMDoc: the file document of a holiday library. Its contents are an ordered list of records
// of the library's kind (CYearObj or CWeekObj); its file is the object archive of that list:
// the record count, then each record with its run-time class record (the class described in
// full the first time, by its index after that).
//
// Opening reads the whole file and takes its records only when all of them read back; a file
// whose records are of another class (a weekly file opened by the yearly library) is refused.
// Both read and write the whole file as every document does (the storage layer's
// read_whole_file and write_whole_file): only a regular file is read, and a save keeps the owner,
// group, permissions and other names of the file it replaces. Both report a failure to the
// user, as a document framework does.
#include <platform/archive/archive.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calrest {

// The bytes of a library file; false when it cannot be read or is implausibly large.
bool read_library_file(std::u16string_view path, std::vector<std::uint8_t>& out);
// Writes the bytes as a save does; false on any failure (the old file, if any, is then
// untouched).
bool write_library_file(std::u16string_view path, std::span<const std::uint8_t> bytes);
// The records archived in bytes, each of the one class allowed; throws ArchiveException.
std::vector<std::shared_ptr<platform::Serializable>> read_record_archive(std::span<const std::uint8_t> bytes,
                                                                         const platform::RuntimeClass& allowed);
// The archive of the records.
std::vector<std::uint8_t> write_record_archive(std::span<const platform::Serializable* const> records);
// Tells the user that the file could not be opened or saved.
void report_file_open_failure(std::u16string_view path);
void report_file_save_failure(std::u16string_view path);

template <typename Record> class CWMDoc {
public:
    using Records = std::vector<std::shared_ptr<Record>>;

    bool open(std::u16string_view path)
    {
        std::vector<std::uint8_t> bytes;
        Records loaded;
        try {
            if (!read_library_file(path, bytes)) throw platform::ArchiveException(platform::ArchiveException::generic);
            for (auto& object : read_record_archive(bytes, Record::class_info())) {
                auto record = std::dynamic_pointer_cast<Record>(object);
                if (object && !record) throw platform::ArchiveException(platform::ArchiveException::badClass);
                loaded.push_back(std::move(record));  // an absent record stays absent
            }
        } catch (const std::exception&) {
            report_file_open_failure(path);
            return false;
        }
        records_ = std::move(loaded);
        path_ = path;
        return true;
    }

    bool save(std::u16string_view path)
    {
        std::vector<const platform::Serializable*> list;
        for (const auto& r : records_)
            list.push_back(r.get());
        bool ok = false;
        try {
            ok = write_library_file(path, write_record_archive(list));
        } catch (const std::exception&) {
            ok = false;
        }
        if (!ok) {
            report_file_save_failure(path);
            return false;
        }
        path_ = path;
        return true;
    }

    void discard() { records_.clear(); }
    std::u16string path() const { return path_; }
    Records& records() { return records_; }
    const Records& records() const { return records_; }

private:
    Records records_;
    std::u16string path_;
};

}  // namespace calrest
