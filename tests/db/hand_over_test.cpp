// Hand-overs between the record screen and the screens it opens: whatever another screen picks
// in between (a record in the editor's record chooser, another database), the record being
// edited is the one saved, and the record screen shows what is really there.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/database_fixture.h"
#include "db/database_screens.h"

namespace torvela {
namespace {

using testing::DatabaseSpec;
using testing::TestApp;
namespace key = platform::key;

DatabaseSpec five_records()
{
    DatabaseSpec spec;
    for (int n = 1; n <= 5; ++n) {
        spec.records.push_back(testing::record_with("Name " + std::to_string(n),
                                                    "First " + std::to_string(n), "Company"));
    }
    spec.records[2].lines = {"line of three"};
    spec.records[4].lines = {"line of five"};
    return spec;
}

std::vector<std::string> lines_on_disk(TestApp& t, std::uint16_t n)
{
    return testing::line_chain_on_disk(t, "TEST",
                                       testing::stored_record_on_disk(t, "TEST", n).link_word());
}

struct ChooserCase {
    const char* name;
    std::uint16_t mode;    // record_screen's mode
    std::uint16_t record;  // ... and record
    // Keys from inside the editor opened by F4 while the record is edited, up to the editor.
    std::function<void(platform::VirtualHost&)> in_editor;
    std::uint16_t chosen;  // the record the chooser picked
};

TEST(HandOver, TheRecordBeingEditedIsSavedWhateverTheEditorsRecordChooserPicked)
{
    const std::vector<ChooserCase> cases = {
        {"load any record", record_mode::view, 3,
         [](platform::VirtualHost& host) {
             host.press(key::f(4)).press(key::f(5)).type("5").press(key::enter);
         },
         5},
        {"quick letter", record_mode::view, 3,
         [](platform::VirtualHost& host) {
             host.press(key::f(4)).press(key::f(2)).type("4").press(key::enter);
             host.press(key::character('n'));  // no form letter
         },
         4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto t = testing::run_scenario(
            five_records(),
            [&](platform::VirtualHost& host) {
                host.press(key::f(6)).type("ZZZ").press(key::f(4));
                c.in_editor(host);
                host.press(key::escape).press(key::f(2)).press(key::escape);
            },
            c.mode, c.record);
        EXPECT_EQ("ZZZName 3", testing::stored_record_on_disk(*t, "TEST", 3).field(1))
            << t->screen_dump();
        EXPECT_EQ(std::vector<std::string>{"line of three"}, lines_on_disk(*t, 3));
        const std::string chosen_name = "Name " + std::to_string(c.chosen);
        EXPECT_EQ(chosen_name, testing::stored_record_on_disk(*t, "TEST", c.chosen).field(1));
        EXPECT_EQ(3, t->app->store.current_record());
        EXPECT_EQ(5, testing::header_count_on_disk(*t, "TEST"));
    }
    // The lines of record 5 are its own still.
    const auto t = testing::run_scenario(
        five_records(),
        [](platform::VirtualHost& host) {
            host.press(key::f(6)).type("ZZZ").press(key::f(4));
            host.press(key::f(4)).press(key::f(5)).type("5").press(key::enter);
            host.press(key::escape).press(key::f(2)).press(key::escape);
        },
        record_mode::view, 3);
    EXPECT_EQ(std::vector<std::string>{"line of five"}, lines_on_disk(*t, 5));
}

TEST(HandOver, TheRecordBeingAddedIsSavedWhenTheEditorImportsAnother)
{
    const auto t = testing::run_scenario(
        five_records(),
        [](platform::VirtualHost& host) {
            host.press(key::f(7)).type("New one").press(key::f(4));
            host.press(key::f(4)).press(key::f(5)).type("4").press(key::enter);
            host.press(key::escape).press(key::f(2));
            host.press(key::character('n'));  // no further record
            host.press(key::escape);
        },
        record_mode::view, 3);
    EXPECT_EQ(6, testing::header_count_on_disk(*t, "TEST")) << t->screen_dump();
    EXPECT_EQ("New one", testing::stored_record_on_disk(*t, "TEST", 6).field(1))
        << t->screen_dump();
    EXPECT_EQ("Name 4", testing::stored_record_on_disk(*t, "TEST", 4).field(1));
    EXPECT_EQ("First 4", testing::stored_record_on_disk(*t, "TEST", 4).field(2));
}

TEST(HandOver, TheEditorsImportLeavesTheRecordScreenOnItsRecord)
{
    // Given record 3 on the record screen, when the editor opened from it imports record 5 and
    // is left, then the record screen is still on record 3.
    const auto t = testing::run_scenario(
        five_records(),
        [](platform::VirtualHost& host) {
            host.press(key::f(4));
            host.press(key::f(4)).press(key::f(5)).type("5").press(key::enter);
            host.press(key::escape).press(key::f(2));
        },
        record_mode::view, 3);
    EXPECT_EQ(3, t->app->store.current_record()) << t->screen_dump();
}

// TEST (five records) open on record 5, with OTHER (one record) beside it.
std::unique_ptr<TestApp> on_record_five_with_other(
    const std::function<void(platform::VirtualHost&)>& script)
{
    auto t = std::make_unique<TestApp>();
    DatabaseSpec other;
    other.name = "OTHER";
    other.records.push_back(testing::record_with("Only other", "First other"));
    testing::write_database_files(*t, other);
    testing::write_database(*t, five_records());
    script(t->host);
    testing::run_record_screen(*t, record_mode::view, 5);
    return t;
}

TEST(HandOver, ChangeOfDatabaseWhileAFieldIsEditedIsRefusedWithABeep)
{
    const auto t = on_record_five_with_other([](platform::VirtualHost& host) {
        host.press(key::f(6)).type("Kept ").press(key::alt_f(9));
        host.type("more").press(key::f(2)).press(key::escape);
    });
    EXPECT_EQ(1, t->host.beeps) << t->screen_dump();
    EXPECT_EQ("C:\\TEST.MDF", t->app->store.database_name.view());
    EXPECT_EQ("moreKept Name 5", testing::stored_record_on_disk(*t, "TEST", 5).field(1));
    EXPECT_EQ(5, testing::header_count_on_disk(*t, "TEST"));
}

TEST(HandOver, AfterAChangeOfDatabaseTheRecordScreenShowsRecordOneOfTheNewOne)
{
    // Given record 5 of TEST on the record screen, when Alt-F9 changes to OTHER, then record 1
    // of OTHER is shown; End stays on it, and F6 F2 saves it there.
    const auto t = on_record_five_with_other([](platform::VirtualHost& host) {
        host.press(key::alt_f(9)).type("OTHER.MDF").press(key::enter);
        host.press(key::end).press(key::f(6)).type("Z").press(key::f(2));
    });
    EXPECT_EQ("C:\\OTHER.MDF", t->app->store.database_name.view()) << t->screen_dump();
    EXPECT_EQ(1, t->app->store.current_record());
    EXPECT_EQ(1, t->app->store.record_count());
    EXPECT_TRUE(t->screen_contains("ZOnly other")) << t->screen_dump();
    EXPECT_FALSE(t->screen_contains("I/O Error")) << t->screen_dump();
    EXPECT_FALSE(t->screen_contains("Error writing")) << t->screen_dump();
    EXPECT_EQ("ZOnly other", testing::stored_record_on_disk(*t, "OTHER", 1).field(1));
    EXPECT_EQ(1, testing::header_count_on_disk(*t, "OTHER"));
    EXPECT_EQ("Name 5", testing::stored_record_on_disk(*t, "TEST", 5).field(1));
}

}  // namespace
}  // namespace torvela
