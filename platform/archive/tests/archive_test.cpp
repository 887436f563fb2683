// The archive's byte forms (golden bytes), round trips, and what reading refuses.
#include <platform/archive.h>
#include <platform/storage.h>

#include <gtest/gtest.h>

using platform::Archive;
using platform::ArchiveClassRegistry;
using platform::ArchiveException;
using platform::ComPtr;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes contents(IStream* s)
{
    STATSTG st{};
    s->Stat(&st, STATFLAG_NONAME);
    Bytes b(static_cast<std::size_t>(st.cbSize.QuadPart));
    s->Seek(platform::make_large(0), STREAM_SEEK_SET, nullptr);
    ULONG got = 0;
    s->Read(b.data(), static_cast<ULONG>(b.size()), &got);
    return b;
}

// Stores through an archive and answers the bytes.
template <typename F> Bytes store(F&& f)
{
    ComPtr<IStream> s;
    platform::create_memory_stream(nullptr, 0, s.put());
    {
        Archive ar(s.get(), Archive::Mode::store);
        f(ar);
        ar.close();
    }
    return contents(s.get());
}

ComPtr<IStream> stream_of(const Bytes& b)
{
    ComPtr<IStream> s;
    platform::create_memory_stream(b.data(), b.size(), s.put());
    return s;
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes ascii(std::string_view s)
{
    return Bytes(s.begin(), s.end());
}

// A record like the holiday library's: a name and a flag array.
class WeekObj : public platform::Serializable {
public:
    static inline int created = 0;
    static const platform::RuntimeClass& klass()
    {
        static const platform::RuntimeClass c{"CWeekObj", 8 | platform::VERSIONABLE_SCHEMA, [] {
                                                  ++created;
                                                  return std::make_shared<WeekObj>();
                                              }};
        return c;
    }
    const platform::RuntimeClass& runtime_class() const override { return klass(); }
    void serialize(Archive& ar) override
    {
        if (ar.is_storing()) {
            ar.write_string(name);
            ar.write_byte_array(flags);
        } else {
            schema = ar.object_schema();
            name = ar.read_string();
            flags = ar.read_byte_array();
        }
    }
    std::u16string name;
    Bytes flags;
    UINT schema = 0;
};

// A class whose schema must match exactly.
class Fixed : public platform::Serializable {
public:
    static const platform::RuntimeClass& klass()
    {
        static const platform::RuntimeClass c{"CFixed", 2, [] { return std::make_shared<Fixed>(); }};
        return c;
    }
    const platform::RuntimeClass& runtime_class() const override { return klass(); }
    void serialize(Archive&) override {}
};

Bytes week_record(std::u16string_view name, std::uint8_t fill)
{
    Bytes r = {0xFF, 0xFE, 0xFF, static_cast<std::uint8_t>(name.size())};
    for (char16_t c : name)
        r.insert(r.end(), {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8)});
    r.insert(r.end(), {35, 0});
    r.insert(r.end(), 35, fill);
    return r;
}

}  // namespace

TEST(Archive, StringFormsHaveTheirDocumentedBytes)
{
    const std::u16string long_text(300, u'x');
    const std::string long_ansi(300, 'y');
    struct Case {
        std::function<void(Archive&)> write;
        Bytes expected;
    } cases[] = {
        {[](Archive& ar) { ar.write_string(u""); }, {0xFF, 0xFE, 0xFF, 0x00}},
        {[](Archive& ar) { ar.write_string(u"Aあ"); }, {0xFF, 0xFE, 0xFF, 0x02, 0x41, 0x00, 0x42, 0x30}},
        {[](Archive& ar) { ar.write_ansi_string("abc"); }, {0x03, 'a', 'b', 'c'}},
        {[](Archive& ar) { ar.write_ansi_string(""); }, {0x00}},
        {[&](Archive& ar) { ar.write_ansi_string(long_ansi); }, cat({{0xFF, 0x2C, 0x01}, ascii(long_ansi)})},
        {[](Archive& ar) { ar.write_ansi_string(std::string(254, 'z')); }, cat({{0xFE}, Bytes(254, 'z')})},
        {[](Archive& ar) { ar.write_ansi_string(std::string(255, 'z')); }, cat({{0xFF, 0xFF, 0x00}, Bytes(255, 'z')})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store(c.write), c.expected);

    const Bytes big = store([&](Archive& ar) { ar.write_string(std::u16string(0x10000, u'q')); });
    EXPECT_EQ(Bytes(big.begin(), big.begin() + 10),
              (Bytes{0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00}));
    EXPECT_EQ(big.size(), 10u + 0x20000u);

    // Reading accepts both forms; 8-bit text is in the Japanese ANSI code page.
    auto s = stream_of(cat({{0xFF, 0xFE, 0xFF, 0x01, 0x42, 0x30}, {0x04, 0x82, 0xA0, 'a', 'b'}, {0x02, 0x82, 0xA0}}));
    Archive ar(s.get(), Archive::Mode::load);
    EXPECT_EQ(ar.read_string(), u"あ");
    EXPECT_EQ(ar.read_string(), u"あab");
    EXPECT_EQ(ar.read_ansi_string(), "\x82\xA0");
}

TEST(Archive, CountFormsHaveTheirDocumentedBytes)
{
    struct Case {
        std::uint64_t n;
        Bytes expected;
    } cases[] = {
        {0, {0x00, 0x00}},
        {5, {0x05, 0x00}},
        {0xFFFE, {0xFE, 0xFF}},
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
        {0x100000000ull, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        const Bytes b = store([&](Archive& ar) { ar.write_count(c.n); });
        EXPECT_EQ(b, c.expected) << c.n;
        auto s = stream_of(b);
        Archive ar(s.get(), Archive::Mode::load);
        EXPECT_EQ(ar.read_count(), c.n);
    }
}

TEST(Archive, ObjectListWithClassRecordsAndReferences)
{
    auto a = std::make_shared<WeekObj>();
    a->name = u"A";
    a->flags = Bytes(35, 1);
    auto b = std::make_shared<WeekObj>();
    b->name = u"BB";
    b->flags = Bytes(35, 0);
    const std::vector<std::shared_ptr<WeekObj>> list = {a, b, a, nullptr};
    const Bytes bytes = store([&](Archive& ar) { ar.write_object_list(list); });
    // Count, new class record (schema 8 without the versionable bit) with the first object,
    // class reference 0x8001 with the second, the first object again by its index 2, null.
    EXPECT_EQ(bytes, cat({{0x04, 0x00, 0xFF, 0xFF, 0x08, 0x00, 0x08, 0x00},
                          ascii("CWeekObj"),
                          week_record(u"A", 1),
                          {0x01, 0x80},
                          week_record(u"BB", 0),
                          {0x02, 0x00},
                          {0x00, 0x00}}));

    ArchiveClassRegistry classes;
    classes.add(WeekObj::klass());
    auto s = stream_of(bytes);
    Archive ar(s.get(), Archive::Mode::load, &classes);
    const auto back = ar.read_object_list<WeekObj>();
    ASSERT_EQ(back.size(), 4u);
    EXPECT_EQ(back[0]->name, u"A");
    EXPECT_EQ(back[0]->flags, Bytes(35, 1));
    EXPECT_EQ(back[0]->schema, 8u);
    EXPECT_EQ(back[1]->name, u"BB");
    EXPECT_EQ(back[2], back[0]);  // a reference answers the same object
    EXPECT_EQ(back[3], nullptr);
    EXPECT_EQ(ar.remaining(), 0u);
}

TEST(Archive, IndexesAbove0x7FFEUseTheLongForms)
{
    // The class takes index 1 and the objects 2 to 0x7FFF; an index above 0x7FFE is written as
    // 0x7FFF and a 32-bit index (with the top bit set for a class).
    std::vector<std::shared_ptr<Fixed>> fixed(0x7FFE);
    for (auto& f : fixed)
        f = std::make_shared<Fixed>();
    auto a = std::make_shared<WeekObj>();
    a->name = u"A";
    a->flags = Bytes(35, 1);
    auto b = std::make_shared<WeekObj>();
    b->name = u"B";
    b->flags = Bytes(35, 0);
    const Bytes bytes = store([&](Archive& ar) {
        for (const auto& f : fixed)
            ar.write_object(f.get());
        ar.write_object(fixed[0x7FFC].get());  // index 0x7FFE
        ar.write_object(fixed[0x7FFD].get());  // index 0x7FFF
        ar.write_object(a.get());              // class 0x8000, object 0x8001
        ar.write_object(b.get());              // class by reference, object 0x8002
        ar.write_object(b.get());
    });
    const Bytes tail = cat({{0xFE, 0x7F},
                            {0xFF, 0x7F, 0xFF, 0x7F, 0x00, 0x00},
                            {0xFF, 0xFF, 0x08, 0x00, 0x08, 0x00},
                            ascii("CWeekObj"),
                            week_record(u"A", 1),
                            {0xFF, 0x7F, 0x00, 0x80, 0x00, 0x80},
                            week_record(u"B", 0),
                            {0xFF, 0x7F, 0x02, 0x80, 0x00, 0x00}});
    ASSERT_GT(bytes.size(), tail.size());
    EXPECT_EQ(Bytes(bytes.end() - static_cast<std::ptrdiff_t>(tail.size()), bytes.end()), tail);

    ArchiveClassRegistry classes;
    classes.add(WeekObj::klass());
    classes.add(Fixed::klass());
    auto s = stream_of(bytes);
    Archive ar(s.get(), Archive::Mode::load, &classes);
    std::vector<std::shared_ptr<platform::Serializable>> back;
    for (std::size_t i = 0; i < fixed.size() + 5; ++i)
        back.push_back(ar.read_object());
    EXPECT_EQ(back[0x7FFE], back[0x7FFC]);
    EXPECT_EQ(back[0x7FFF], back[0x7FFD]);
    auto wb = std::dynamic_pointer_cast<WeekObj>(back[0x8001]);
    ASSERT_NE(wb, nullptr);
    EXPECT_EQ(wb->name, u"B");
    EXPECT_EQ(back[0x8002], back[0x8001]);
    EXPECT_EQ(ar.remaining(), 0u);
}

TEST(Archive, VersionableSchemaReportsTheStoredOne)
{
    const Bytes old = cat({{0xFF, 0xFF, 0x05, 0x00, 0x08, 0x00}, ascii("CWeekObj"), week_record(u"x", 2)});
    ArchiveClassRegistry classes;
    classes.add(WeekObj::klass());
    classes.add(Fixed::klass());
    auto s = stream_of(old);
    Archive ar(s.get(), Archive::Mode::load, &classes);
    EXPECT_EQ(ar.read_object_as<WeekObj>()->schema, 5u);
    EXPECT_EQ(ar.object_schema(), static_cast<UINT>(-1));  // only inside the object's own load
}

TEST(Archive, ReadingRefusesWhatDoesNotFit)
{
    ArchiveClassRegistry classes;
    classes.add(WeekObj::klass());
    classes.add(Fixed::klass());
    struct Case {
        const char* what;
        Bytes bytes;
        std::function<void(Archive&)> read;
        ArchiveException::Cause cause;
    } cases[] = {
        {"count beyond the data",
         {0x10, 0x00, 1, 2, 3},
         [](Archive& ar) { ar.read_byte_array(); },
         ArchiveException::endOfFile},
        {"huge count",
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},
         [](Archive& ar) { ar.read_byte_array(); },
         ArchiveException::endOfFile},
        {"string longer than the data",
         {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x10, 0x00, 0x00},
         [](Archive& ar) { ar.read_string(); },
         ArchiveException::endOfFile},
        {"object list longer than the data",
         {0x00, 0x40},
         [](Archive& ar) { ar.read_object_list<WeekObj>(); },
         ArchiveException::endOfFile},
        {"truncated integer",
         {0x01, 0x02},
         [](Archive& ar) {
             std::uint32_t v;
             ar >> v;
         },
         ArchiveException::endOfFile},
        {"class that is not registered", cat({{0xFF, 0xFF, 0x01, 0x00, 0x05, 0x00}, ascii("CEvil")}),
         [](Archive& ar) { ar.read_object(); }, ArchiveException::badClass},
        {"class name too long",
         {0xFF, 0xFF, 0x01, 0x00, 0x00, 0x01},
         [](Archive& ar) { ar.read_object(); },
         ArchiveException::badClass},
        {"schema of a fixed class", cat({{0xFF, 0xFF, 0x03, 0x00, 0x06, 0x00}, ascii("CFixed")}),
         [](Archive& ar) { ar.read_object(); }, ArchiveException::badSchema},
        {"reference to a class never read",
         {0x05, 0x80},
         [](Archive& ar) { ar.read_object(); },
         ArchiveException::badIndex},
        {"reference to an object never read",
         {0x07, 0x00},
         [](Archive& ar) { ar.read_object(); },
         ArchiveException::badIndex},
        {"object of another class", cat({{0xFF, 0xFF, 0x02, 0x00, 0x06, 0x00}, ascii("CFixed")}),
         [](Archive& ar) { ar.read_object_as<WeekObj>(); }, ArchiveException::badClass},
        {"store into a loading archive", {}, [](Archive& ar) { ar << std::uint8_t{1}; }, ArchiveException::readOnly},
    };
    for (const Case& c : cases) {
        const int before = WeekObj::created;
        auto s = stream_of(c.bytes);
        Archive ar(s.get(), Archive::Mode::load, &classes);
        try {
            c.read(ar);
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const ArchiveException& e) {
            EXPECT_EQ(e.cause(), c.cause) << c.what;
        }
        EXPECT_EQ(WeekObj::created, before) << c.what;
    }
}

TEST(Archive, NumbersGuidsListsAndSpansRoundTrip)
{
    const GUID g = make_guid("0BE35203-8F91-11CE-9DE3-00AA004BB851");
    platform::DateTimeSpan half(0.5);
    platform::DateTimeSpan null_span;
    null_span.SetStatus(platform::DateTimeSpan::Status::null);
    const Bytes bytes = store([&](Archive& ar) {
        ar << std::uint8_t{0xAB} << std::int16_t{-2} << std::uint32_t{0x01020304} << std::int64_t{-5} << 1.5f << 2.25;
        ar.write_guid(g);
        ar.write_date_time_span(half);
        ar.write_date_time_span(null_span);
        ar.write_dword_array(std::vector<std::uint32_t>{0x00FF0000, 7});
        ar.write_string_list({u"行", u""});
    });
    const Bytes head = {0xAB, 0xFE, 0xFF, 0x04, 0x03, 0x02, 0x01, 0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00,
                        0x00, 0xC0, 0x3F, 0, 0, 0, 0, 0, 0, 0x02, 0x40, 0x03, 0x52, 0xE3, 0x0B, 0x91, 0x8F, 0xCE, 0x11,
                        0x9D, 0xE3, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51,
                        // the span: status 0 (valid), then 0.5 days
                        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F};
    ASSERT_GE(bytes.size(), head.size());
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(head.size())), head);

    auto s = stream_of(bytes);
    Archive ar(s.get(), Archive::Mode::load);
    std::uint8_t u8;
    std::int16_t i16;
    std::uint32_t u32;
    std::int64_t i64;
    float f;
    double d;
    ar >> u8 >> i16 >> u32 >> i64 >> f >> d;
    EXPECT_EQ(u8, 0xAB);
    EXPECT_EQ(i16, -2);
    EXPECT_EQ(u32, 0x01020304u);
    EXPECT_EQ(i64, -5);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, 2.25);
    EXPECT_EQ(ar.read_guid(), g);
    EXPECT_EQ(ar.read_date_time_span(), half);
    EXPECT_EQ(ar.read_date_time_span().GetStatus(), platform::DateTimeSpan::Status::null);
    EXPECT_EQ(ar.read_dword_array(), (std::vector<std::uint32_t>{0x00FF0000, 7}));
    EXPECT_EQ(ar.read_string_list(), (std::vector<std::u16string>{u"行", u""}));
}

TEST(Archive, BufferingKeepsTheStreamPositionRight)
{
    ComPtr<IStream> s;
    platform::create_memory_stream(nullptr, 0, s.put());
    Bytes big(10000);
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<std::uint8_t>(i * 7);
    {
        Archive ar(s.get(), Archive::Mode::store);
        ar << std::uint32_t{static_cast<std::uint32_t>(big.size())};
        ar.write(big.data(), big.size());
        ar << std::uint16_t{0xBEEF};
        ar.close();
    }
    s->Seek(platform::make_large(0), STREAM_SEEK_SET, nullptr);
    {
        Archive ar(s.get(), Archive::Mode::load);
        std::uint32_t n;
        ar >> n;
        Bytes back(n);
        ar.read_exact(back.data(), n);
        EXPECT_EQ(back, big);
        ar.close();  // hands back what it had buffered beyond what was read
    }
    ULARGE_INTEGER pos{};
    s->Seek(platform::make_large(0), STREAM_SEEK_CUR, &pos);
    EXPECT_EQ(pos.QuadPart, 4u + 10000u);
}
