// The sample database set in tests/fixtures/contacts was written byte for byte by another
// program. TORVELA reads it as its expected.json says, and what it writes back keeps the bytes
// that it did not change.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <variant>

#include "support/app_fixture.h"
#include "support/database_builder.h"

namespace torvela {
namespace {

namespace fs = std::filesystem;
using testing::TestApp;

// Just enough JSON for expected.json: objects, arrays, strings, integers.
struct Json {
    // The monostate is what a Json holds before anything has been read into it.
    std::variant<std::monostate, long, std::string, std::vector<Json>, std::map<std::string, Json>>
        value;

    // A missing key, an index past the end or a value of another kind throws, so a wrong
    // expected.json fails the test instead of comparing with a default.
    [[nodiscard]] const Json& operator[](const std::string& key) const
    {
        return std::get<std::map<std::string, Json>>(value).at(key);
    }
    [[nodiscard]] const Json& operator[](std::size_t i) const
    {
        return std::get<std::vector<Json>>(value).at(i);
    }
    // Counts the elements of an array; an object throws here.
    [[nodiscard]] std::size_t size() const { return std::get<std::vector<Json>>(value).size(); }
    [[nodiscard]] long number() const { return std::get<long>(value); }
    [[nodiscard]] const std::string& text() const { return std::get<std::string>(value); }
};

// Reads by recursive descent with one position shared by every level: each read leaves it just
// behind the value it returned. The reader keeps a view, so the text must outlive it. Text that
// ends too early throws from at().
class JsonReader {
public:
    explicit JsonReader(std::string_view text) : text_(text) {}

    Json read()
    {
        skip();
        Json json;
        const char c = text_.at(at_);
        if (c == '{') {
            std::map<std::string, Json> object;
            ++at_;
            // The comma operator skips white space before each test for the closing brace, which
            // also handles an empty object and blanks after a comma.
            while (skip(), text_.at(at_) != '}') {
                const std::string key = read_string();
                skip();
                // Stepped over without a look, since the input is a known fixture.
                ++at_;  // ':'
                object[key] = read();
                skip();
                if (text_.at(at_) == ',') {
                    ++at_;
                }
            }
            ++at_;
            json.value = std::move(object);
        } else if (c == '[') {
            std::vector<Json> array;
            ++at_;
            while (skip(), text_.at(at_) != ']') {
                // The nested call moves the shared position past the element, whatever its depth.
                array.push_back(read());
                skip();
                if (text_.at(at_) == ',') {
                    ++at_;
                }
            }
            ++at_;
            json.value = std::move(array);
        } else if (c == '"') {
            json.value = read_string();
        } else {
            // What is left must be an integer. In "65535," the scan stops at the comma and stol
            // gets the five digits. A word such as true gives stol an empty string, which throws.
            std::size_t end = at_;
            while (end < text_.size() &&
                   (text_[end] == '-' || (text_[end] >= '0' && text_[end] <= '9'))) {
                ++end;
            }
            json.value = std::stol(std::string(text_.substr(at_, end - at_)));
            at_ = end;
        }
        return json;
    }

private:
    void skip()
    {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) {
            ++at_;
        }
    }
    // Expects the position on the opening quote and leaves it behind the closing one.
    std::string read_string()
    {
        std::string out;
        ++at_;
        while (text_.at(at_) != '"') {
            char c = text_[at_++];
            if (c == '\\') {
                c = text_.at(at_++);
                if (c == 'u') {
                    c = static_cast<char>(
                        std::stoi(std::string(text_.substr(at_, 4)), nullptr, 16));
                    at_ += 4;
                } else if (c == 'n') {
                    c = '\n';
                } else if (c == 't') {
                    c = '\t';
                } else if (c == 'r') {
                    c = '\r';
                }
            }
            // An escaped quote, backslash or slash needs no case of its own: the character behind
            // the backslash is taken as it is.
            out += c;
        }
        ++at_;
        return out;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

const fs::path sample_dir = TORVELA_FIXTURES_DIR "/contacts";

// Each test gets its own copy of the sample set in the root of the test host, so a test may write
// to the files without changing the fixture or another test.
struct SampleSet : ::testing::Test {
    TestApp t;
    // Refers into t, so t has to be declared before it.
    RecordStore& store = t.app->store;
    Json expected;

    SampleSet()
    {
        for (const auto& entry : fs::directory_iterator(sample_dir)) {
            fs::copy_file(entry.path(), t.host.root() / entry.path().filename());
        }
        const std::string json = testing::read_host_file(sample_dir / "expected.json");
        // The reader views the local string, but the Json it returns owns its texts and may
        // outlive it.
        expected = JsonReader(json).read();
        store.read_current_directory();
        // Given in lower case without a path; after opening, the store holds the full name in
        // capitals, which a test below checks.
        store.database_name = "contacts.mdf";
        store.open_database();
    }

    // Compares a record with its JSON entry. The JSON array counts from 0 and the fields from 1,
    // hence k - 1.
    void expect_record(const StoredRecord& record, const Json& want, const std::string& where)
    {
        for (std::size_t k = 1; k <= 9; ++k) {
            EXPECT_EQ(want["fields"][k - 1].text(), record.field(static_cast<int>(k)))
                << where << " field " << k;
        }
        EXPECT_EQ(want["link"].number(), record.link_word()) << where;
        EXPECT_EQ(want["type"].number(), record.type_word()) << where;
        EXPECT_EQ(want["added"].number(), record.added_word()) << where;
        EXPECT_EQ(want["modified"].number(), record.modified_word()) << where;
    }
};

TEST_F(SampleSet, SettingsRecordsAreReadAsExpected)
{
    const Json& menu = expected["menu_file"];
    for (std::size_t i = 0; i < menu.size(); ++i) {
        const auto n = static_cast<std::size_t>(menu[i]["record"].number());
        // Records 0 to 10 are settings that the store loads on opening. Later ones are menu
        // records and are read one at a time in the next test.
        if (n <= 10) {
            expect_record(store.settings_stored[n], menu[i], "settings " + std::to_string(n));
            for (std::size_t k = 1; k <= 9; ++k) {
                // Settings are decoded in direct order: slot k holds field k, whatever the map
                // says.
                EXPECT_EQ(menu[i]["fields"][k - 1].text(), store.settings[n].slot[k].str());
            }
            if (n >= 1 && n <= 9) {
                // Settings records 1 to 9 also carry the FieldMap: the low byte of the type word
                // is the field shown at position n, and the first 12 characters of field 6 are a
                // label.
                EXPECT_EQ(menu[i]["type"].number() & 0xFF, store.field_map.map[n]) << n;
                EXPECT_EQ(menu[i]["fields"][5].text().substr(0, 12),
                          store.field_map.labels[n].str());
            }
            if (n >= 1 && n <= 6) {
                // The low byte of the link word in records 1 to 6 is a screen colour.
                EXPECT_EQ(menu[i]["link"].number() & 0xFF, t.app->screen.colour[n]) << n;
            }
        }
    }
    EXPECT_EQ(3, store.field_map.map[1]) << "screen position 1 shows stored field 3";
    EXPECT_EQ(65, store.settings[9].link) << "the right margin";
    EXPECT_EQ("C:\\CONTACTS.MDF", store.database_name);
}

TEST_F(SampleSet, MenuRecordsAndTheFirstPage)
{
    const Json& menu = expected["menu_file"];
    int shown = 0;
    for (std::size_t i = 0; i < menu.size(); ++i) {
        const auto n = static_cast<std::uint16_t>(menu[i]["record"].number());
        store.read_menu_record(n);
        expect_record(store.stored, menu[i], "menu record " + std::to_string(n));
        // The first page covers records 11 to 20, and an item counts when its field 1 is not
        // empty.
        if (n >= 11 && n <= 20 && !menu[i]["fields"][0].text().empty()) {
            ++shown;
        }
    }
    EXPECT_EQ(shown, store.menu_page_items());
}

TEST_F(SampleSet, DataRecordsAndTheirChains)
{
    store.open_data_files();
    ASSERT_TRUE(store.data_files_open());
    EXPECT_EQ(expected["data_header_count"].number(), t.app->store.record_count());
    const Json& data = expected["data"];
    for (std::size_t i = 0; i < data.size(); ++i) {
        const Json& want = data[i];
        // read_data_record reads the current record, so the number has to be set first.
        t.app->store.set_current_record(static_cast<std::uint16_t>(want["record"].number()));
        store.read_data_record();
        expect_record(store.stored, want,
                      "data record " + std::to_string(t.app->store.current_record()));
        // On the screen, position i shows the stored field that the map names.
        for (std::size_t p = 1; p <= 9; ++p) {
            const int k = store.field_map.map[p];
            if (k >= 1 && k <= 9) {
                EXPECT_EQ(want["fields"][static_cast<std::size_t>(k - 1)].text(),
                          store.work.slot[p].str());
            }
        }
        store.load_lines();
        const Json& lines = want["lines"];
        // Slots 10 to 19 hold the lines. Those past the end of the chain must be empty, so a line
        // left over from the record before would show up here.
        for (std::size_t l = 0; l < 10; ++l) {
            const std::string text = l < lines.size() ? lines[l].text() : "";
            EXPECT_EQ(text, store.work.slot[10 + l].str())
                << "record " << want["record"].number() << " line " << l;
        }
    }
    // The first entry of the line file keeps the last line number in its next word.
    EXPECT_EQ(expected["line_file"][0]["next"].number(), store.last_line_number());
}

TEST_F(SampleSet, WritingUnchangedRecordsBackKeepsEveryByte)
{
    // Read before the data files are opened, so the comparison covers what opening and closing do
    // as well.
    const std::string data_before = testing::read_host_file(t.host.root() / "CONTACTS.DTA");
    const std::string lines_before = testing::read_host_file(t.host.root() / "CONTACTS.LIN");
    const std::string menu_before = testing::read_host_file(t.host.root() / "CONTACTS.MDF");
    store.open_data_files();
    for (std::uint16_t n = 1; n <= t.app->store.record_count(); ++n) {
        t.app->store.set_current_record(n);
        store.read_data_record();
        store.load_lines();
        store.save_lines(n);
        // A failed write would leave the old bytes in place, and the comparisons below would pass
        // for the wrong reason.
        ASSERT_FALSE(store.write_failed());
    }
    // Closed before the files are read back from the host.
    store.close_data_files();
    EXPECT_EQ(data_before, testing::read_host_file(t.host.root() / "CONTACTS.DTA"));
    EXPECT_EQ(lines_before, testing::read_host_file(t.host.root() / "CONTACTS.LIN"));
    EXPECT_EQ(menu_before, testing::read_host_file(t.host.root() / "CONTACTS.MDF"));
}

TEST_F(SampleSet, ChangingOneFieldChangesOnlyItsBytes)
{
    const std::string before = testing::read_host_file(t.host.root() / "CONTACTS.DTA");
    store.open_data_files();
    t.app->store.set_current_record(2);
    store.read_data_record();
    store.work.slot[1] = "Bernard";  // position 1 shows stored field 3
    // Without a date stamp, so the date words must stay as they were too.
    store.encode_record();
    store.write_data_record(2);
    store.close_data_files();
    const std::string after = testing::read_host_file(t.host.root() / "CONTACTS.DTA");
    ASSERT_EQ(before.size(), after.size());
    // Record n starts at n times the record size, as record 0 is the header. Field 3 lies 82 bytes
    // into record 2.
    const std::size_t field3 = 2 * stored_record_size + field_offset[3];
    for (std::size_t i = 0; i < before.size(); ++i) {
        // Eight bytes may change: the length byte and the seven letters of the new name. What lies
        // behind them in the field must stay, even if the old name was longer.
        if (i < field3 || i > field3 + 7) {
            ASSERT_EQ(before[i], after[i]) << "byte " << i;
        }
    }
    EXPECT_EQ(7, after[field3]);
    EXPECT_EQ("Bernard", after.substr(field3 + 1, 7));
}

}  // namespace
}  // namespace torvela
