// The registry over its SQLite stores: values, names, keys, handles, the narrow forms, and two
// processes (or a killed one) writing into one store.
#include <platform/registry.h>
#include <platform/registry/generation.h>
#include <platform/testing/paths.h>
#include <platform/testing/temp_folder.h>
#include <platform/text.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <link.h>
#include <optional>
#include <set>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Tests the registry API by writing keys and values and reading them back, with checks on status
// codes, sizes and handle rights. The fixture points two environment variables at store files in a
// new temporary folder and resets the registry around each test, so no test sees another's data.
// That reset is also used inside tests to make sure that what is read next comes from the file.
// Later tests start a separate writer program, which inherits the store paths through the
// environment and reports over a pipe. They then check its values with a byte pattern computed
// from each value's number, after a normal end or a kill.
extern char** environ;

using namespace std::string_literals;

namespace {

namespace fs = std::filesystem;

// Lays the text out as UTF-16 with the low byte first and adds no terminator. A caller that wants
// one writes it into an s-suffixed literal, whose length counts embedded zeros: u"d\0"s gives 64
// 00 00 00, while u"d"s gives just 64 00.
std::vector<BYTE> bytes_of(const std::u16string& s)
{
    std::vector<BYTE> b;
    for (char16_t c : s) {
        b.push_back(static_cast<BYTE>(c & 0xFF));
        b.push_back(static_cast<BYTE>(c >> 8));
    }
    return b;
}

// Each test gets stores of its own in a fresh folder.
class Registry : public ::testing::Test {
protected:
    // The variables are set before the reset, so that the next registry call opens the stores at
    // the new paths. Child processes started later inherit the same variables and thus work on the
    // same files.
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/registry-test-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        machine_ = dir_ / "machine" / "machine.db";
        user_ = dir_ / "user" / "user.db";
        ::setenv("VELTA_REGISTRY_MACHINE", machine_.c_str(), 1);
        ::setenv("VELTA_REGISTRY_USER", user_.c_str(), 1);
        platform::registry_reset_for_tests();
    }
    void TearDown() override
    {
        // The reset comes before the removal, so that the registry no longer works on files that
        // are about to vanish. It also makes handles that are still open invalid.
        platform::registry_reset_for_tests();
        // With an error code, remove_all does not throw, so a failed cleanup does not end the test
        // with an exception.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Uses EXPECT because the fatal ASSERT macros need a function that returns void; a failure is
    // recorded and the caller goes on with whatever key it got. Many tests drop the result, since
    // they need the key to exist and not a handle to it.
    static platform::RegKey create(HKEY parent, const char16_t* sub, REGSAM sam = KEY_ALL_ACCESS,
                                   DWORD* disposition = nullptr)
    {
        platform::RegKey k;
        EXPECT_EQ(RegCreateKeyEx(parent, sub, 0, nullptr, 0, sam, nullptr, k.put(), disposition), 0);
        return k;
    }

    // Asks for the size first and then for the data. The buffer is filled with 0xCC beforehand, so
    // bytes that the second call leaves unwritten show up as a mismatch, and the final resize
    // follows the size which that call reports. A failed probe returns its status and leaves data
    // as it was.
    static LSTATUS read(HKEY k, const char16_t* name, DWORD& type, std::vector<BYTE>& data)
    {
        DWORD size = 0;
        LSTATUS rc = RegQueryValueEx(k, name, nullptr, &type, nullptr, &size);
        if (rc != 0) return rc;
        data.assign(size, 0xCC);
        rc = RegQueryValueEx(k, name, nullptr, &type, data.data(), &size);
        data.resize(size);
        return rc;
    }

    // SetUp creates this outer folder alone. The two store files are given subfolders that do not
    // exist yet, so the registry has to create them on first use.
    fs::path dir_;
    fs::path machine_;
    fs::path user_;
};

TEST_F(Registry, TypedValuesRoundTripThroughTheStore)
{
    // One mebibyte of patterned data to exercise a large value. As 7 is odd, the pattern runs
    // through all 256 byte values before it repeats; index 37 gives 259, stored as 3.
    std::vector<BYTE> image(1 << 20);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<BYTE>(i * 7);
    struct Case {
        const char16_t* name;
        DWORD type;
        std::vector<BYTE> data;
    };
    // The awkward entries are here to show that bytes are stored as given, with no repair of
    // strings. The surrogate case ends in a lone 0xD800, which has no valid UTF-8 form, one REG_SZ
    // has three bytes and so half a character, and strings come with and without a terminator. An
    // empty name stands for the key's default value.
    const std::vector<Case> cases = {
        {u"Dword", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
        {u"AllBits", REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}},
        {u"Qword", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
        {u"SzWithNul", REG_SZ, bytes_of(u"C:\\データ\\既定.xml\0"s)},
        {u"SzWithoutNul", REG_SZ, bytes_of(u"yyyy/mm/dd"s)},
        {u"Surrogates", REG_SZ, bytes_of(u"\U0001F600\xD800"s)},
        {u"Expand", REG_EXPAND_SZ, bytes_of(u"%USERPROFILE%\\Favorites\0"s)},
        {u"Multi", REG_MULTI_SZ, bytes_of(u"a\0bc\0\0"s)},
        {u"Binary", REG_BINARY, image},
        {u"EmptyBinary", REG_BINARY, {}},
        {u"OddSizedSz", REG_SZ, {0x41, 0x00, 0x42}},
        {u"None", REG_NONE, {9}},
        {u"", REG_SZ, bytes_of(u"default\0"s)},
    };
    {
        // The handle lives in a scope of its own, which ends before the reset below. A handle kept
        // across the reset would be refused, so the key is opened anew for reading.
        auto k = create(HKEY_CURRENT_USER, u"Software\\QUELLARCorp\\Velta-X\\Test");
        for (const auto& c : cases)
            ASSERT_EQ(RegSetValueEx(k.get(), c.name, 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())), 0);
    }
    platform::registry_reset_for_tests();  // read back from the file, not from anything cached
    platform::RegKey k;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\QUELLARCorp\\Velta-X\\Test", 0, KEY_READ, k.put()), 0);
    for (const auto& c : cases) {
        // 99 is the type of no case in the table, so a call that succeeds without filling in the
        // type is noticed.
        DWORD type = 99;
        std::vector<BYTE> data;
        ASSERT_EQ(read(k.get(), c.name, type, data), 0) << platform::utf16_to_utf8(c.name);
        EXPECT_EQ(type, c.type) << platform::utf16_to_utf8(c.name);
        EXPECT_EQ(data, c.data) << platform::utf16_to_utf8(c.name);
    }
}

// Covers the size parameter as both input and output: going in it is the room in the buffer,
// coming out it is the size of the value, and both count bytes.
TEST_F(Registry, QueryValueSizeRules)
{
    auto k = create(HKEY_CURRENT_USER, u"Software\\QUELLARCorp\\Velta-X\\HolidayFile");
    const std::u16string text = u"C:\\祝日\\happy.xml"s;
    // The text has 15 UTF-16 units, so with its terminator the value takes 16 * 2 = 32 bytes. That
    // is the size each successful or too-small query below must report.
    const auto with_nul = bytes_of(text + u'\0');
    ASSERT_EQ(RegSetValueEx(k.get(), u"HappyMonday", 0, REG_SZ, with_nul.data(), static_cast<DWORD>(with_nul.size())),
              0);

    // Size probe without a buffer.
    DWORD type = 0;
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(k.get(), u"HappyMonday", nullptr, &type, nullptr, &size), 0);
    EXPECT_EQ(size, (text.size() + 1) * 2);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(RegQueryValueEx(k.get(), u"HappyMonday", nullptr, nullptr, nullptr, nullptr), 0) << "existence check";

    // Too small: ERROR_MORE_DATA, the size needed, the buffer untouched.
    std::array<BYTE, 8> small;
    small.fill(0xAB);
    // Eight bytes are offered for a value of 32. The 0xAB fill makes even a partial copy visible.
    size = small.size();
    EXPECT_EQ(RegQueryValueEx(k.get(), u"HappyMonday", nullptr, &type, small.data(), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, with_nul.size());
    for (BYTE b : small)
        EXPECT_EQ(b, 0xAB);

    // A fixed 260-byte buffer as the readers use it.
    std::array<char16_t, 130> buf{};
    // sizeof gives 260 bytes, where buf.size() would give 130 elements and offer just half of the
    // room.
    size = sizeof buf;
    EXPECT_EQ(RegQueryValueEx(k.get(), u"HappyMonday", nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &size), 0);
    EXPECT_EQ(size, with_nul.size());
    // Building the string from a pointer stops at the stored terminator, so the 16 stored units
    // compare equal to the 15 of the original text.
    EXPECT_EQ(std::u16string(buf.data()), text);

    // The type is answered as stored; the caller decides whether to look at it.
    const DWORD four = 4;
    ASSERT_EQ(RegSetValueEx(k.get(), u"Count", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&four), 4), 0);
    DWORD value = 0;
    // The size has to be set again before each query with a buffer. The call above left 32 in it,
    // and passing that on would claim 32 bytes of room in a 4-byte variable.
    size = 4;
    EXPECT_EQ(RegQueryValueEx(k.get(), u"Count", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), 0);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(value, 4u);

    EXPECT_EQ(RegQueryValueEx(k.get(), u"Missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // A buffer without a size pointer is an error, because the call could not know how much room
    // there is. Both pointers null, as in the existence check above, is allowed.
    EXPECT_EQ(RegQueryValueEx(k.get(), u"Count", nullptr, &type, small.data(), nullptr), ERROR_INVALID_PARAMETER);
    // A null data pointer is refused here because the length is 4, so there would be nothing to
    // copy the four bytes from.
    EXPECT_EQ(RegSetValueEx(k.get(), u"X", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);

    // The default value answers to a null and to an empty name alike.
    const auto def = bytes_of(u"d\0"s);
    // Written under a null name and read back under an empty one, so both must lead to the same
    // stored value.
    ASSERT_EQ(RegSetValueEx(k.get(), nullptr, 0, REG_SZ, def.data(), static_cast<DWORD>(def.size())), 0);
    std::vector<BYTE> data;
    EXPECT_EQ(read(k.get(), u"", type, data), 0);
    EXPECT_EQ(data, def);
}

TEST_F(Registry, NamesCompareCaseInsensitivelyAndKeepTheirCase)
{
    auto k = create(HKEY_CURRENT_USER, u"Software\\QUELLARCorp\\Velta-X\\QCal");
    const DWORD one = 1;
    ASSERT_EQ(RegSetValueEx(k.get(), u"ViewHoliday", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), 0);
    const DWORD two = 2;
    // Differs from the first name in case alone, so it must replace that value and not add a
    // second one. The read below then finds 2, and the enumeration finds the name as it was first
    // written.
    ASSERT_EQ(RegSetValueEx(k.get(), u"VIEWHOLIDAY", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4), 0);

    platform::RegKey again;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"SOFTWARE\\quellarcorp\\VELTA-x\\qcal", 0, KEY_READ, again.put()), 0);
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_EQ(read(again.get(), u"viewholiday", type, data), 0);
    EXPECT_EQ(data, (std::vector<BYTE>{2, 0, 0, 0}));

    // The names keep the case they were created with.
    std::array<char16_t, 64> name{};
    // For enumeration the count is in characters, not bytes. Going in it includes room for the
    // terminator.
    DWORD cch = name.size();
    ASSERT_EQ(RegEnumValue(again.get(), 0, name.data(), &cch, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(std::u16string(name.data()), u"ViewHoliday");
    platform::RegKey parent;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"software\\QUELLARCORP", 0, KEY_READ, parent.put()), 0);
    // The previous call put the length of the name it found, 11 for ViewHoliday, into cch. The
    // full capacity has to be restored before the buffer is used again.
    cch = name.size();
    ASSERT_EQ(RegEnumKeyEx(parent.get(), 0, name.data(), &cch, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(std::u16string(name.data()), u"Velta-X");

    // Beyond ASCII: full-width letters fold too; Japanese names are kept exactly.
    DWORD disposition = 0;
    // The first call creates both levels. The second spells the parent in lower-case full-width
    // letters, so its disposition tells whether the two spellings led to one key.
    create(HKEY_CURRENT_USER, u"Software\\ＡＢＣ\\設定", KEY_READ, &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    create(HKEY_CURRENT_USER, u"software\\ａｂｃ\\設定", KEY_READ, &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
}

TEST_F(Registry, CreateAndOpenKeys)
{
    DWORD disposition = 0;
    // The disposition is what separates a new key from a found one, since the call returns success
    // in both cases.
    auto k =
        create(HKEY_CURRENT_USER, u"Software\\QUELLARCorp\\Velta-X\\QCalSet10", KEY_READ | KEY_WRITE, &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    create(HKEY_CURRENT_USER, u"Software\\QUELLARCorp\\Velta-X\\QCalSet10", KEY_READ, &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    // Every key on the way was created.
    platform::RegKey mid;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\QUELLARCorp", 0, KEY_READ, mid.put()), 0);
    // Relative to an open key, and with stray backslashes.
    auto child = create(mid.get(), u"\\Velta-X\\\\QCalSet10\\", KEY_READ, &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    // An empty name opens the same key again.
    platform::RegKey same;
    EXPECT_EQ(RegOpenKeyEx(k.get(), u"", 0, KEY_READ, same.put()), 0);
    EXPECT_TRUE(same);

    // Starts as a non-null value, so that the check for null proves the failed open cleared it and
    // did not merely leave it alone.
    HKEY out = reinterpret_cast<HKEY>(std::uintptr_t{1});
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Missing\\Key", 0, KEY_READ, &out), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(out, nullptr);
    // One character more than the 255 that Windows allows in a single key name. The limit is for
    // one component between backslashes, not for the whole path.
    const std::u16string too_long(256, u'k');
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, too_long.c_str(), 0, nullptr, 0, KEY_READ, nullptr, &out, nullptr),
              ERROR_INVALID_PARAMETER);
    // Without a place for the handle the call must fail, as the caller could neither use nor close
    // the key.
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"a", 0, nullptr, 0, KEY_READ, nullptr, nullptr, nullptr),
              ERROR_INVALID_PARAMETER);
}

// Rights belong to the handle and are fixed when it is opened. The same key is opened here once
// for reading and once for setting values, and each handle is refused what the other may do.
TEST_F(Registry, HandlesDoOnlyWhatTheyWereOpenedFor)
{
    create(HKEY_CURRENT_USER, u"Software\\Test\\Existing");
    auto read_only = create(HKEY_CURRENT_USER, u"Software\\Test", KEY_READ);
    const DWORD v = 1;
    EXPECT_EQ(RegSetValueEx(read_only.get(), u"V", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4),
              ERROR_ACCESS_DENIED);
    // The value does not exist at this point, yet the answer is access denied and not file not
    // found. The right is checked before the lookup.
    EXPECT_EQ(RegDeleteValue(read_only.get(), u"V"), ERROR_ACCESS_DENIED);
    HKEY out = nullptr;
    EXPECT_EQ(RegCreateKeyEx(read_only.get(), u"New", 0, nullptr, 0, KEY_READ, nullptr, &out, nullptr),
              ERROR_ACCESS_DENIED);
    // Opening an existing subkey needs no right on the parent.
    platform::RegKey existing;
    EXPECT_EQ(RegCreateKeyEx(read_only.get(), u"Existing", 0, nullptr, 0, KEY_READ, nullptr, existing.put(), nullptr),
              0);

    // KEY_SET_VALUE alone includes neither the right to query values nor the right to list
    // subkeys, so the write succeeds while both kinds of read are refused, even a mere size probe.
    auto write_only = create(HKEY_CURRENT_USER, u"Software\\Test", KEY_SET_VALUE);
    EXPECT_EQ(RegSetValueEx(write_only.get(), u"V", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), 0);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(write_only.get(), u"V", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
    std::array<char16_t, 16> name{};
    DWORD cch = name.size();
    EXPECT_EQ(RegEnumKeyEx(write_only.get(), 0, name.data(), &cch, nullptr, nullptr, nullptr, nullptr),
              ERROR_ACCESS_DENIED);
}

TEST_F(Registry, DeletingKeysAndValues)
{
    auto top = create(HKEY_CURRENT_USER, u"Software\\Del");
    // Creates Parent and Leaf in one call. The handle to Leaf is kept on purpose, to see below
    // what becomes of it once its key is deleted.
    auto leaf = create(top.get(), u"Parent\\Leaf");
    const DWORD v = 7;
    ASSERT_EQ(RegSetValueEx(leaf.get(), u"V", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), 0);

    EXPECT_EQ(RegDeleteKey(top.get(), u"Parent"), ERROR_ACCESS_DENIED) << "a key with subkeys stays";
    // A single delete takes a key without subkeys, so the leaf has to go before its parent could.
    // The value V inside it does not stand in the way.
    EXPECT_EQ(RegDeleteKey(top.get(), u"Parent\\LEAF"), 0);
    EXPECT_EQ(RegDeleteKey(top.get(), u"Parent\\Leaf"), ERROR_FILE_NOT_FOUND);
    // The handle to the deleted key is refused, even after a key of the same name comes back.
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(leaf.get(), u"V", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    auto again = create(top.get(), u"Parent\\Leaf");
    // The new key starts empty: the value of its deleted namesake must not come back with the
    // name. The old handle stays bound to the deleted key, so the write through it after this is
    // still refused.
    EXPECT_EQ(RegQueryValueEx(again.get(), u"V", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegSetValueEx(leaf.get(), u"V", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), ERROR_KEY_DELETED);

    // RegDeleteTree with a subkey removes it and everything below.
    create(top.get(), u"Tree\\A\\B\\C");
    // Puts a value in the middle of the tree, so the delete has to remove values as well as keys
    // at several levels.
    auto tree_b = create(top.get(), u"Tree\\A\\B");
    ASSERT_EQ(RegSetValueEx(tree_b.get(), u"V", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), 0);
    EXPECT_EQ(RegDeleteTree(top.get(), u"Tree"), 0);
    platform::RegKey gone;
    EXPECT_EQ(RegOpenKeyEx(top.get(), u"Tree", 0, KEY_READ, gone.put()), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyEx(top.get(), u"Tree\\A\\B\\C", 0, KEY_READ, gone.put()), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteTree(top.get(), u"Tree"), ERROR_FILE_NOT_FOUND);

    // Without a subkey it empties the key and keeps it.
    ASSERT_EQ(RegSetValueEx(top.get(), u"W", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), 0);
    // At this point the key holds both a subtree, Parent with its new Leaf, and the value W, so
    // the call has something of each kind to remove.
    EXPECT_EQ(RegDeleteTree(top.get(), nullptr), 0);
    // Both counters start at 9, so that a zero afterwards must have been written by the query.
    DWORD subkeys = 9;
    DWORD values = 9;
    ASSERT_EQ(RegQueryInfoKey(top.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                              nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(subkeys, 0u);
    EXPECT_EQ(values, 0u);

    ASSERT_EQ(RegSetValueEx(top.get(), u"W", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), 0);
    EXPECT_EQ(RegDeleteValue(top.get(), u"w"), 0);
    EXPECT_EQ(RegDeleteValue(top.get(), u"W"), ERROR_FILE_NOT_FOUND);

    // The roots cannot be deleted.
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, u""), ERROR_ACCESS_DENIED);
    // This path is the machine store's side of HKEY_CLASSES_ROOT, so it is refused like a root
    // even though it is reached as a subkey.
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, u"Software\\Classes"), ERROR_ACCESS_DENIED);
}

// Subkeys come back sorted by name, whatever the order they were created in, while values come
// back in the order in which they were first written.
TEST_F(Registry, Enumeration)
{
    auto k = create(HKEY_CURRENT_USER, u"Software\\Enum");
    for (const char16_t* n : {u"b", u"A", u"c"})
        create(k.get(), n);
    const DWORD v = 1;
    for (const char16_t* n : {u"Zeta", u"alpha", u"Mid"})
        ASSERT_EQ(RegSetValueEx(k.get(), n, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), 0);
    // Overwriting keeps the value's place.
    const DWORD w = 2;
    // Changes the data of Zeta through another spelling. The value must stay at index 0 and keep
    // its first spelling, which the list of values below confirms.
    ASSERT_EQ(RegSetValueEx(k.get(), u"ZETA", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&w), 4), 0);

    std::vector<std::u16string> keys;
    std::array<char16_t, 32> name{};
    DWORD cch = name.size();
    for (DWORD i = 0; RegEnumKeyEx(k.get(), i, name.data(), &cch, nullptr, nullptr, nullptr, nullptr) == 0; ++i) {
        EXPECT_EQ(cch, 1u);
        keys.emplace_back(name.data());
        // The call left the name's length, 1, in cch. Without this line the next one-letter name,
        // which needs two characters with its terminator, would not fit, and the loop would end
        // early.
        cch = name.size();
    }
    EXPECT_EQ(keys, (std::vector<std::u16string>{u"A", u"b", u"c"}));
    cch = name.size();
    // Index 3 is one past the last of the three subkeys. This is the status on which an
    // enumeration normally ends, and it differs from the one for a buffer that is too small.
    EXPECT_EQ(RegEnumKeyEx(k.get(), 3, name.data(), &cch, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

    std::vector<std::u16string> values;
    DWORD type = 0;
    DWORD data = 0;
    DWORD size = 4;
    cch = name.size();
    for (DWORD i = 0;
         RegEnumValue(k.get(), i, name.data(), &cch, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) == 0; ++i) {
        values.emplace_back(name.data());
        cch = name.size();
        // The data size is overwritten by each call just like the name length, so both are
        // restored before the next round.
        size = 4;
    }
    EXPECT_EQ(values, (std::vector<std::u16string>{u"Zeta", u"alpha", u"Mid"}));

    cch = 3;  // "alpha" does not fit
    EXPECT_EQ(RegEnumValue(k.get(), 1, name.data(), &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    cch = name.size();
    // Now the name fits but the data does not: two bytes are offered for a four-byte value. The
    // call must fail and still answer the size needed.
    size = 2;
    EXPECT_EQ(RegEnumValue(k.get(), 1, name.data(), &cch, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u);

    DWORD subkeys = 0, max_subkey = 0, count = 0, max_name = 0, max_data = 0;
    FILETIME ft{};
    ASSERT_EQ(RegQueryInfoKey(k.get(), nullptr, nullptr, nullptr, &subkeys, &max_subkey, nullptr, &count, &max_name,
                              &max_data, nullptr, &ft),
              0);
    EXPECT_EQ(subkeys, 3u);
    EXPECT_EQ(max_subkey, 1u);
    EXPECT_EQ(count, 3u);
    // The longest value name is alpha with 5 characters, so the maximum leaves out the terminator.
    // A caller that sizes a buffer from it has to add one.
    EXPECT_EQ(max_name, 5u);
    EXPECT_EQ(max_data, 4u);
    // FILETIME counts 100-nanosecond steps from 1601, and its high half grows by one about every
    // seven minutes. A zero there would mean that no real time was filled in.
    EXPECT_NE(ft.dwHighDateTime, 0u);
}

TEST_F(Registry, RootsLiveInTheirStores)
{
    // Written through HKEY_CLASSES_ROOT and read through Software\Classes of HKEY_LOCAL_MACHINE:
    // both names must lead to the same key in the machine store.
    auto cls = create(HKEY_CLASSES_ROOT, u"Velta.Test\\CLSID");
    const auto clsid = bytes_of(u"{00000000-0000-0000-0000-000000000001}\0"s);
    ASSERT_EQ(RegSetValueEx(cls.get(), nullptr, 0, REG_SZ, clsid.data(), static_cast<DWORD>(clsid.size())), 0);
    platform::RegKey via_machine;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Classes\\Velta.Test\\CLSID", 0, KEY_READ, via_machine.put()),
              0);
    DWORD type = 0;
    std::vector<BYTE> data;
    EXPECT_EQ(read(via_machine.get(), nullptr, type, data), 0);
    EXPECT_EQ(data, clsid);

    create(HKEY_CURRENT_USER, u"Software\\OnlyUser");
    platform::RegKey k;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software\\OnlyUser", 0, KEY_READ, k.put()), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(fs::exists(machine_));
    EXPECT_TRUE(fs::exists(user_));
    // The folder of the user store must be open to its owner alone, mode 0700. The mask leaves
    // just the permission bits in the comparison.
    EXPECT_EQ(fs::status(user_.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);

    // A root survives the trip through a 32-bit LONG that interfaces pass keys in.
    const LONG narrow = static_cast<LONG>(reinterpret_cast<LONG_PTR>(HKEY_CURRENT_USER));
    EXPECT_EQ(reinterpret_cast<HKEY>(static_cast<LONG_PTR>(narrow)), HKEY_CURRENT_USER);
}

// The generation lets callers keep what they read from the machine store: it holds still while
// only reads happen, and moves on every change, whoever makes it.
TEST_F(Registry, MachineGenerationMovesOnlyWithAChange)
{
    auto cls = create(HKEY_CLASSES_ROOT, u"Velta.Gen\\CLSID");
    const std::uint64_t start = platform::registry_machine_generation();
    // Zero is kept for a store that cannot be opened, as the end of this test shows, so a working
    // store must never answer it.
    ASSERT_NE(start, 0u);
    DWORD type = 0;
    std::vector<BYTE> data;
    // A read that finds nothing is still just a read, and the write after it goes to the user
    // store. Neither may move the machine generation.
    EXPECT_EQ(read(cls.get(), nullptr, type, data), ERROR_FILE_NOT_FOUND);
    create(HKEY_CURRENT_USER, u"Software\\OnlyUser");
    EXPECT_EQ(platform::registry_machine_generation(), start);

    // A write of this process, through either root of the machine store.
    const auto text = bytes_of(u"x"s);
    ASSERT_EQ(RegSetValueEx(cls.get(), nullptr, 0, REG_SZ, text.data(), static_cast<DWORD>(text.size())), 0);
    const std::uint64_t written = platform::registry_machine_generation();
    EXPECT_GT(written, start);
    ASSERT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, u"Software\\Classes\\Velta.Gen"), 0);
    const std::uint64_t deleted = platform::registry_machine_generation();
    EXPECT_GT(deleted, written);
    EXPECT_EQ(platform::registry_machine_generation(), deleted);

    // A commit by another connection, as another process makes it.
    sqlite3* other = nullptr;
    // Goes straight to the file through SQLite and past the registry API. The generation must
    // therefore follow commits in the file and cannot rest on counting this process's own calls.
    ASSERT_EQ(sqlite3_open(machine_.c_str(), &other), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, "UPDATE keys SET modified = modified + 1 WHERE id = 1", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
    const std::uint64_t by_other = platform::registry_machine_generation();
    EXPECT_GT(by_other, deleted);

    // Another store: whatever was kept came from the old one.
    ::setenv("VELTA_REGISTRY_MACHINE", (dir_ / "other.db").c_str(), 1);
    platform::registry_reset_for_tests();
    // The number must go on rising even though this is a new, different file. If it started over,
    // it could match a number a caller had noted for the old store, and stale data would be taken
    // as current.
    EXPECT_GT(platform::registry_machine_generation(), by_other);

    // Nothing to keep from a store that cannot be opened.
    ::setenv("VELTA_REGISTRY_MACHINE", (dir_ / "not-a-db").c_str(), 1);
    // The file is filled before the reset and the query that follow, so the store is first opened
    // when the bad content is already in place.
    std::ofstream(dir_ / "not-a-db") << "not a database";
    platform::registry_reset_for_tests();
    EXPECT_EQ(platform::registry_machine_generation(), 0u);
}

TEST_F(Registry, DefaultStorePaths)
{
    // HOME and XDG_CONFIG_HOME are put back afterwards.
    struct Restore {
        std::string name;
        std::optional<std::string> value;
        // Holds the variable's value from construction on and puts it back when the test function
        // ends, which includes the early return of a failed ASSERT.
        explicit Restore(const char* n) : name(n)
        {
            if (const char* v = std::getenv(n)) value = v;
        }
        // A variable that was not set is removed again and not set to an empty string, because
        // programs may tell the two apart.
        ~Restore() { value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str()); }
    };
    const Restore home("HOME");
    const Restore xdg("XDG_CONFIG_HOME");
    ::unsetenv("VELTA_REGISTRY_USER");
    ::unsetenv("VELTA_REGISTRY_MACHINE");
    ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    platform::registry_reset_for_tests();
    // HOME has not been touched yet, so this shows XDG_CONFIG_HOME in use. Its value serves as the
    // base folder directly, without the .config that is added under HOME.
    EXPECT_EQ(platform::registry_user_store_path(), (dir_ / "velta-x" / "user.db").string());
    create(HKEY_CURRENT_USER, u"Software\\X");
    EXPECT_TRUE(fs::exists(dir_ / "velta-x" / "user.db"));
    // The machine store sits beside the program's folder (not opened here: it is the build's).
    const std::string exe = fs::read_symlink("/proc/self/exe").parent_path().string();
    // The expected path is put together as text, so the /../ must appear in the answer as it is; a
    // normalised path would not compare equal.
    EXPECT_EQ(platform::registry_machine_store_path(), exe + "/../registry/machine.db");
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", dir_.c_str(), 1);
    // No reset comes before this call, so the path has to follow the environment as it is at the
    // time of the call.
    EXPECT_EQ(platform::registry_user_store_path(), (dir_ / ".config" / "velta-x" / "user.db").string());
}

TEST_F(Registry, StaleAndForeignHandlesAreRefused)
{
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\H", 0, nullptr, 0, KEY_READ, nullptr, &h, nullptr), 0);
    EXPECT_EQ(RegCloseKey(h), 0);
    // A closed handle is no longer known, so a second close reports an error and does nothing
    // else. The predefined roots below are different: they can be closed again and again with
    // success.
    EXPECT_EQ(RegCloseKey(h), ERROR_INVALID_HANDLE);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(h, u"V", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    // A number that was never handed out as a handle must be looked up and refused, not followed
    // as a pointer.
    EXPECT_EQ(RegQueryValueEx(reinterpret_cast<HKEY>(std::uintptr_t{0x1234}), u"V", nullptr, nullptr, nullptr, &size),
              ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), 0);
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), 0);

    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\H", 0, KEY_READ, &h), 0);
    // The handle is still open here, unlike the one above, and it is the reset that makes it
    // invalid.
    platform::registry_reset_for_tests();
    EXPECT_EQ(RegQueryValueEx(h, u"V", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, NarrowFormsConvertNamesAndStrings)
{
    // A name and a text in the ANSI code page, written with its zero byte.
    const std::string key_a = "Software\\\x90\xdd\x92\xe8";  // "設定"
    platform::RegKey ka;
    ASSERT_EQ(
        RegCreateKeyExA(HKEY_CURRENT_USER, key_a.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, ka.put(), nullptr),
        0);
    const std::string yh = "\x8f\x6a\x93\xfa\x83\x5c";  // "祝日ソ": 0x5C as a trail byte
    // The length counts bytes and includes the terminator: three characters of two bytes each plus
    // one makes 7. The last byte, 0x5C, is also the ASCII backslash, so the conversion has to go
    // by whole characters.
    ASSERT_EQ(RegSetValueExA(ka.get(), "YearHoliday", 0, REG_SZ, reinterpret_cast<const BYTE*>(yh.c_str()),
                             static_cast<DWORD>(yh.size() + 1)),
              0);
    platform::RegKey kw;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\設定", 0, KEY_READ, kw.put()), 0);
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_EQ(read(kw.get(), u"YearHoliday", type, data), 0);
    EXPECT_EQ(data, bytes_of(u"祝日ソ\0"s)) << "stored as UTF-16";

    // Read back narrow: the same bytes; the size probe answers the narrow size.
    DWORD size = 0;
    ASSERT_EQ(RegQueryValueExA(ka.get(), "YearHoliday", nullptr, &type, nullptr, &size), 0);
    // The stored form takes 8 bytes, four UTF-16 units, but a narrow caller must be told 7, the
    // size after conversion. Otherwise the size it gets would not match the data it reads.
    EXPECT_EQ(size, yh.size() + 1);
    std::array<char, 258> buf{};
    size = buf.size();
    ASSERT_EQ(RegQueryValueExA(ka.get(), "YearHoliday", nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &size), 0);
    EXPECT_EQ(std::string(buf.data()), yh);

    // Without the zero byte, as the calendar formats are stored: the count is kept exactly.
    const std::string format = "yyyy\x94\x4e";  // "yyyy年"
    // Passes 6 bytes without a terminator, four letters and one two-byte character.
    ASSERT_EQ(RegSetValueExA(ka.get(), "Format01", 0, REG_SZ, reinterpret_cast<const BYTE*>(format.data()),
                             static_cast<DWORD>(format.size())),
              0);
    size = buf.size();
    buf.fill('\0');
    ASSERT_EQ(RegQueryValueExA(ka.get(), "Format01", nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &size), 0);
    // Built from the returned size, because the value has no terminator. An added zero byte would
    // be counted in the size and make the comparison fail.
    EXPECT_EQ(std::string(buf.data(), size), format);

    // Written wide, read narrow; a character outside the code page comes back as '?'.
    const auto wide = bytes_of(u"価格€\0"s);
    ASSERT_EQ(RegSetValueEx(ka.get(), u"Price", 0, REG_SZ, wide.data(), static_cast<DWORD>(wide.size())), 0);
    size = buf.size();
    ASSERT_EQ(RegQueryValueExA(ka.get(), "Price", nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &size), 0);
    // Two characters of two bytes, the question mark and the terminator make 6 bytes. Both sides
    // carry the terminator, so the size is checked along with the text.
    EXPECT_EQ(std::string(buf.data(), size), "\x89\xbf\x8a\x69?"s + '\0');

    // Other types pass through untouched.
    const DWORD v = 0xFFFFFFFF;
    ASSERT_EQ(RegSetValueExA(ka.get(), "DateLine1", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), 0);
    DWORD back = 0;
    size = 4;
    ASSERT_EQ(RegQueryValueExA(ka.get(), "DateLine1", nullptr, &type, reinterpret_cast<BYTE*>(&back), &size), 0);
    EXPECT_EQ(back, v);
    EXPECT_EQ(RegDeleteValueA(ka.get(), "DateLine1"), 0);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, key_a.c_str()), 0);
}

// ---- Several processes --------------------------------------------------------------------

struct Child {
    pid_t pid = -1;
    int out = -1;  // read end of its stdout
};

// Starts the writer with its standard output tied to a pipe and returns while it is still running.
// The caller has to read from and close out, and wait for pid. The child gets this process's
// environment, which is how it finds the test's stores.
Child spawn_writer(const std::string& key, const std::string& prefix, int count, int size)
{
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const std::string count_s = std::to_string(count);
    const std::string size_s = std::to_string(size);
    const std::string writer = platform::testing::binary_path(REGISTRY_WRITER);
    // posix_spawn wants pointers to non-const characters, hence the casts. The strings behind them
    // are locals that live until the call has returned, and the null entry marks the end of the
    // list.
    std::vector<char*> argv{const_cast<char*>(writer.c_str()), const_cast<char*>(key.c_str()),
                            const_cast<char*>(prefix.c_str()), const_cast<char*>(count_s.c_str()),
                            const_cast<char*>(size_s.c_str()), nullptr};
    Child c;
    EXPECT_EQ(posix_spawn(&c.pid, writer.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // The parent has closed its copy of the write end by now. If it kept that copy open, a read on
    // this pipe would never see the end of the output after the child is gone.
    c.out = fds[0];
    return c;
}

// Reads whole lines from the child; stops after max_lines (or at its end).
std::vector<std::string> read_lines(int fd, std::size_t max_lines)
{
    std::vector<std::string> lines;
    std::string partial;
    char buf[256];
    // The limit is checked between reads, not between lines. One read may bring many short lines,
    // so the result can hold more than max_lines, and callers must not take it as an exact cut.
    while (lines.size() < max_lines) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // End of output and a read error are treated alike: reading stops and the lines collected
        // so far are returned.
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] == '\n') {
                lines.push_back(partial);
                partial.clear();
            } else {
                partial.push_back(buf[i]);
            }
        }
    }
    // Text after the last newline is dropped, so a number that a killed writer left half printed
    // is not taken for a reported value.
    return lines;
}

int wait_for(pid_t pid)
{
    // The status is returned undecoded, so callers have to use WIFEXITED, WIFSIGNALED and the like
    // on it.
    int st = 0;
    ::waitpid(pid, &st, 0);
    return st;
}

// Checks one value against the pattern that its number i implies: byte j must be (i + j) & 0xFF.
// For i = 300 and 64 bytes that runs from 44 to 107. A value that is missing, has another type or
// size, or mixes bytes from different writes gives false.
bool value_is(HKEY k, const std::string& name, long i, int size)
{
    DWORD type = 0;
    std::vector<BYTE> data;
    const std::u16string wname = platform::utf8_to_utf16(name);
    DWORD cb = 0;
    if (RegQueryValueEx(k, wname.c_str(), nullptr, &type, nullptr, &cb) != 0) return false;
    data.resize(cb);
    if (RegQueryValueEx(k, wname.c_str(), nullptr, &type, data.data(), &cb) != 0) return false;
    if (type != REG_BINARY || cb != static_cast<DWORD>(size)) return false;
    for (int j = 0; j < size; ++j)
        if (data[static_cast<std::size_t>(j)] != static_cast<BYTE>((i + j) & 0xFF)) return false;
    return true;
}

// Each of the three writers uses a prefix of its own, so no write replaces another's. Every value
// must be there at the end, and a lost write shows up as a missing name or a wrong total.
TEST_F(Registry, TwoProcessesWriteAtOnce)
{
    constexpr int count = 300;
    // No store exists yet: the three processes also race to create it.
    Child a = spawn_writer("Software\\Concurrent", "a", count, 64);
    Child b = spawn_writer("Software\\Concurrent", "b", count, 64);
    // This process writes too, while the two children do.
    auto k = create(HKEY_CURRENT_USER, u"Software\\Concurrent");
    for (int i = 0; i < count; ++i) {
        const std::u16string name = u"c-" + platform::utf8_to_utf16(std::to_string(i));
        const DWORD v = static_cast<DWORD>(i);
        ASSERT_EQ(RegSetValueEx(k.get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), 0);
    }
    // Asks for one line more than expected, so that reading goes on to the end of the output and a
    // surplus line would be noticed.
    const auto lines_a = read_lines(a.out, count + 1);
    const auto lines_b = read_lines(b.out, count + 1);
    ::close(a.out);
    ::close(b.out);
    const int st_a = wait_for(a.pid);
    const int st_b = wait_for(b.pid);
    // When the writer fails, its last line is added to the message, as that is the most likely
    // place for the reason.
    ASSERT_TRUE(WIFEXITED(st_a) && WEXITSTATUS(st_a) == 0) << (lines_a.empty() ? "" : lines_a.back());
    ASSERT_TRUE(WIFEXITED(st_b) && WEXITSTATUS(st_b) == 0) << (lines_b.empty() ? "" : lines_b.back());
    EXPECT_EQ(lines_a.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(lines_b.size(), static_cast<std::size_t>(count));

    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(value_is(k.get(), "a-" + std::to_string(i), i, 64)) << i;
        ASSERT_TRUE(value_is(k.get(), "b-" + std::to_string(i), i, 64)) << i;
    }
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKey(k.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                              nullptr, nullptr),
              0);
    // Three writers with 300 values each make 900. This also rules out extra values, which the
    // lookups by name above would not find.
    EXPECT_EQ(values, 3u * count);
}

TEST_F(Registry, WriterKilledMidStreamLosesNothingItReported)
{
    constexpr int size = 4096;
    create(HKEY_CURRENT_USER, u"Software\\Killed");
    // A few rounds, each killed at a different point of its stream.
    for (int round = 0; round < 3; ++round) {
        // A million values are far more than the test reads, so the writer is still busy when it
        // is killed. The prefix contains the round, which keeps the values of earlier rounds out
        // of the checks.
        Child w = spawn_writer("Software\\Killed", "v" + std::to_string(round), 1000000, size);
        const auto lines = read_lines(w.out, 100 + 50 * round);
        ::kill(w.pid, SIGKILL);
        // The wait must come before the checks: once it returns, the writer is gone and can no
        // longer change the store.
        const int st = wait_for(w.pid);
        ::close(w.out);
        // Confirms that the signal ended the writer. Had it stopped by itself, the round would not
        // have tested an interrupted write.
        ASSERT_TRUE(WIFSIGNALED(st));
        ASSERT_GE(lines.size(), 100u + 50 * round);

        // The store is sound ...
        platform::registry_reset_for_tests();
        sqlite3* db = nullptr;
        // Without the create flag, a missing store makes this fail instead of yielding a new,
        // empty database that would pass the check. Write access lets SQLite recover from what the
        // killed process left behind.
        ASSERT_EQ(sqlite3_open_v2(user_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "ok");
        sqlite3_finalize(s);
        sqlite3_close(db);

        // ... every value the writer reported is there, and every value that is there is whole.
        auto k = create(HKEY_CURRENT_USER, u"Software\\Killed", KEY_READ);
        const std::string prefix = "v" + std::to_string(round) + "-";
        for (const auto& line : lines)
            ASSERT_TRUE(value_is(k.get(), prefix + line, std::stol(line), size)) << line;
        // Goes past the reported values, since the writer may have stored some whose lines were
        // not read before the kill. With 100 lines read, numbers 0 to 99 must exist and the first
        // gap may come at 100 or later. Each extra value must still be whole.
        for (long i = 0;; ++i) {
            const std::u16string name = platform::utf8_to_utf16(prefix + std::to_string(i));
            DWORD cb = 0;
            if (RegQueryValueEx(k.get(), name.c_str(), nullptr, nullptr, nullptr, &cb) != 0) {
                EXPECT_GE(i, static_cast<long>(lines.size()));
                break;
            }
            ASSERT_TRUE(value_is(k.get(), prefix + std::to_string(i), i, size)) << i;
        }
    }
    // And it takes new writes.
    auto after = create(HKEY_CURRENT_USER, u"Software\\Killed\\After");
    EXPECT_TRUE(after);
}

// The unprivileged user of the test: "nobody" when the test runs as root, else the test's own.
uid_t unprivileged_user()
{
    // Root is not held back by permission bits, so a test run as root has to switch to another
    // user for a read-only store to mean anything.
    return ::geteuid() == 0 ? platform::testing::kOtherUser : ::geteuid();
}

gid_t unprivileged_group()
{
    return ::geteuid() == 0 ? platform::testing::kOtherGroup : ::getegid();
}

// Callback for dl_iterate_phdr, which calls it once for each loaded object. It adds the path to
// the vector behind out when the object lies in the build tree. The main program may come with an
// empty name and is then passed over.
int collect_build_libraries(dl_phdr_info* info, size_t, void* out)
{
    const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
    if (name.starts_with(platform::testing::binary_path("/")))
        static_cast<std::vector<fs::path>*>(out)->emplace_back(name);
    // A non-zero result would end the iteration at this object.
    return 0;
}

// Copies the writer and every library of the build tree that this program has loaded (the
// writer needs a subset of them) into `folder`, open to every user. Answers the copied writer.
fs::path reachable_copy_of_writer(const fs::path& folder)
{
    std::vector<fs::path> files;
    dl_iterate_phdr(collect_build_libraries, &files);
    files.emplace_back(platform::testing::binary_path(REGISTRY_WRITER));
    std::error_code ec;
    fs::create_directory(folder, ec);
    // Mode 0755. It is set explicitly on the folder and on each copy, because the process's umask
    // or the source file's mode could otherwise keep other users out.
    const auto open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                      fs::perms::others_exec;
    fs::permissions(folder, open, ec);
    // An empty path is how this function reports failure; the caller has to check for it before
    // using the result.
    if (ec) return {};
    for (const auto& f : files) {
        // Everything goes into one folder under its bare file name, so that a single library
        // search path is enough for the copied writer.
        const fs::path to = folder / f.filename();
        if (!fs::copy_file(f, to, fs::copy_options::overwrite_existing, ec)) return {};
        fs::permissions(to, open, ec);
        if (ec) return {};
    }
    return folder / fs::path(REGISTRY_WRITER).filename();
}

TEST_F(Registry, MachineStoreThatCannotBeWrittenIsStillRead)
{
    // An installed machine store: written once, then read by users who may not write it. That
    // user may not be able to enter the test's own folder or the build tree, so the store, the
    // helper and the suite's libraries it loads are laid out in a folder open to it.
    const auto open_folder = platform::testing::TempFolder::open_to_others("registry-open");
    const fs::path open = open_folder.path();
    const fs::path ro = open / "installed";
    const fs::path db = ro / "machine.db";
    ::setenv("VELTA_REGISTRY_MACHINE", db.c_str(), 1);
    platform::registry_reset_for_tests();
    {
        auto k = create(HKEY_LOCAL_MACHINE, u"Software\\Velta");
        const DWORD v = 42;
        ASSERT_EQ(RegSetValueEx(k.get(), u"Answer", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), 0);
    }
    platform::registry_reset_for_tests();
    // The folder loses its write permission as well as the file, because SQLite puts its journal
    // files beside the database and would need to create them there.
    fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(db, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    // Read by a user who cannot write the store (as root, the child becomes "nobody" first).
    const fs::path helper = reachable_copy_of_writer(open / "helper");
    ASSERT_FALSE(helper.empty());
    const std::string library_path = "LD_LIBRARY_PATH=" + helper.parent_path().string();
    std::vector<char*> env;
    // Copies the environment without any existing LD_LIBRARY_PATH, so the one added below is the
    // only one. The 16 is the length of the name with its equals sign. The copy is made after the
    // setenv above and therefore carries the path of the installed store.
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "LD_LIBRARY_PATH=", 16) != 0) env.push_back(*e);
    env.push_back(const_cast<char*>(library_path.c_str()));
    env.push_back(nullptr);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const auto run = platform::testing::run_as_user(unprivileged_user(), unprivileged_group(),
                                                    {{helper, X_OK}, {db, R_OK}}, [&] {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        char* argv[] = {const_cast<char*>(helper.c_str()), const_cast<char*>("read"),
                        const_cast<char*>("Software\\Velta"), const_cast<char*>("Answer"), nullptr};
        ::execve(helper.c_str(), argv, env.data());
        // A successful execve does not return, so this exit code is given only when the helper
        // could not be started.
        return 4;
    });
    ::close(fds[1]);
    // Read after the helper has finished, which works because its few short lines fit into the
    // pipe's buffer. The write end is closed first, so the read ends even when fewer than two
    // lines came.
    const auto lines = read_lines(fds[0], 2);
    ::close(fds[0]);
    // Write permission is given back before the assertions, since a failed ASSERT leaves the test
    // at once and the files in a read-only folder could then not be deleted by an ordinary user.
    fs::permissions(ro, fs::perms::owner_all);
    fs::permissions(db, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(run.reached()) << run.failure;
    // The helper says why it failed on its first line ("E" and the status).
    ASSERT_EQ(run.exit_code, 0) << (lines.empty() ? std::string("no output") : lines[0]);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "42");
    EXPECT_EQ(lines[1], std::to_string(ERROR_ACCESS_DENIED));
}

// SQLite does not allow a connection to be used across a fork. The child writes through the
// inherited handle, and the parent must then see that write and still be able to write itself.
TEST_F(Registry, ForkedChildOpensItsOwnConnection)
{
    auto k = create(HKEY_CURRENT_USER, u"Software\\Fork");
    const DWORD v = 1;
    ASSERT_EQ(RegSetValueEx(k.get(), u"Parent", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The inherited handle still names the key; the connection behind it is the child's own.
        const DWORD c = 2;
        // The child reports through its exit status alone and leaves by _exit. That way it runs
        // neither the rest of the test nor the fixture's cleanup, which would delete the store
        // under the parent.
        const LSTATUS rc = RegSetValueEx(k.get(), u"Child", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&c), 4);
        ::_exit(rc == 0 ? 0 : 1);
    }
    const int st = wait_for(pid);
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    DWORD back = 0;
    DWORD size = 4;
    EXPECT_EQ(RegQueryValueEx(k.get(), u"Child", nullptr, nullptr, reinterpret_cast<BYTE*>(&back), &size), 0);
    EXPECT_EQ(back, 2u);
    // Shows that the parent's own connection still works after the child has written and ended.
    EXPECT_EQ(RegSetValueEx(k.get(), u"Parent", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), 0);
}

}  // namespace
