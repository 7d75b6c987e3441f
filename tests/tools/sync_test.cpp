// torvela-db sync between a small contact set and a vdir folder: the first runs, every later
// change on either side, conflicts, what a card holds that the record cannot, the refusals,
// the lock, the dry run and a run ended at any write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "database_files.h"
#include "platform/host_files.h"
#include "support/contact_set.h"
#include "support/database_builder.h"
#include "support/temporary_directory.h"
#include "support/tmux_session.h"
#include "sync_cards.h"
#include "sync_command.h"
#include "sync_state.h"

namespace torvela {
namespace {

namespace fs = std::filesystem;
namespace files = database_files;
using testing::shell_quoted;

// Runs torvela-db through the shell and returns one string: its output, with stderr merged in,
// followed by "exit N". A test can therefore match the closing message and the status together, as
// in "nothing to do\nexit 0". The arguments go into the command as they are, so callers must quote
// paths themselves.
std::string tool(const std::string& arguments)
{
    return testing::command_output(shell_quoted(std::string(TORVELA_BINARY_DIR) + "/torvela-db") +
                                   " " + arguments + " 2>&1; echo exit $?");
}

// Tests refer to these fields by number: 1 is the name, 2 the company, 3 the street, 4 the phone,
// 5 the town, 7 the group, 8 the e-mail and 9 the notes. Both records leave field 9 empty and the
// second has no company or address, which the merge test needs when it fills an empty field from a
// card.
const std::string two_contacts = testing::contact_set("BOOK", 50) + R"(
[record]
field1 = Abernethy, Moira
field2 = Abernethy Ceramics
field3 = 4 Kiln Yard
field4 = 01632 960 214
field5 = Porthaven
field8 = moira@abernethy.example
line = Prefers calls before ten.

[record]
field1 = Baptiste, Luc
field4 = +33 555 012 345
field7 = FRIEND
field8 = luc@courriel.example
)";

// A set and a folder beside it.
class SyncFixture {
public:
    // The folder starts empty and no sync has run, so the first sync() of a test is a first run
    // unless the test puts cards there beforehand.
    explicit SyncFixture(const std::string& description = two_contacts)
    {
        testing::build_database(dir_.path() / "db", description);
        fs::create_directories(folder());
    }
    [[nodiscard]] fs::path menu() const { return dir_.path() / "db" / "BOOK.MDF"; }
    [[nodiscard]] fs::path folder() const { return dir_.path() / "cards"; }
    // The state file lies beside the set, not among the cards, so it never shows up in cards().
    [[nodiscard]] fs::path state() const { return dir_.path() / "db" / "BOOK.SYN"; }
    // Options are pasted unquoted ahead of the two paths, so one string can carry an option and
    // its value, as "--wait 20" does.
    std::string sync(const std::string& options = "") const
    {
        return tool("sync " + options + " " + shell_quoted(menu().string()) + " " +
                    shell_quoted(folder().string()));
    }
    // Maps each file name to its bytes, so comparing two snapshots shows a card added, removed,
    // renamed or rewritten. Files whose names start with a dot are included; callers that must
    // ignore them do so themselves.
    [[nodiscard]] std::map<std::string, std::string> cards() const
    {
        std::map<std::string, std::string> out;
        for (const auto& entry : fs::directory_iterator(folder())) {
            out[entry.path().filename().string()] = testing::read_host_file(entry.path());
        }
        return out;
    }
    // The file of the one card that holds the text.
    [[nodiscard]] fs::path card_with(const std::string& text) const
    {
        fs::path found;
        for (const auto& [name, bytes] : cards()) {
            if (bytes.find(text) != std::string::npos) {
                // A second match fails the test but does not stop it; the last match in name order
                // is then returned. With no match the path stays empty, which some tests check for
                // directly.
                EXPECT_TRUE(found.empty()) << "two cards hold " << text;
                found = folder() / name;
            }
        }
        return found;
    }
    [[nodiscard]] database_text::DatabaseImage image() const
    {
        std::string error;
        auto image = files::read_set(menu(), error);
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed read is
        // recorded here and an empty image is returned.
        EXPECT_TRUE(image) << error;
        return image ? *image : database_text::DatabaseImage{};
    }
    // Changes the set as the record screen would.
    template <typename Change>
    void change(Change change) const
    {
        // The whole set is read, altered in memory and written back. A callback that appends a
        // record must also raise the link word of record 0, which holds the highest record number:
        // after a push to index 4 it has to be 4.
        auto set = image();
        change(set);
        std::string error;
        ASSERT_TRUE(files::write_set(menu().parent_path(), set, error, nullptr)) << error;
    }
    [[nodiscard]] std::string set_bytes() const
    {
        // The state file is left out on purpose: a first run may create it while these bytes must
        // stay the same.
        std::string bytes;
        for (const char* extension : {".MDF", ".DTA", ".LIN"}) {
            bytes +=
                testing::read_host_file(dir_.path() / "db" / ("BOOK" + std::string(extension)));
        }
        return bytes;
    }
    [[nodiscard]] std::string field(int record, int field) const
    {
        // Reads the set from disk again on each call, so it shows what the last sync left.
        // Contacts start at record 1, as record 0 is the header; a number beyond the end makes
        // at() throw.
        return std::string(image().data.at(static_cast<std::size_t>(record)).field(field));
    }
    [[nodiscard]] const testing::TemporaryDirectory& dir() const { return dir_; }

private:
    testing::TemporaryDirectory dir_;
};

bool has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

void write_card(const fs::path& path, const std::string& lines)
{
    // Adds the opening, the version and the closing line. Each line passed in must end with its
    // own \r\n, or END:VCARD would run on from the last property.
    testing::write_host_file(path, "BEGIN:VCARD\r\nVERSION:3.0\r\n" + lines + "END:VCARD\r\n");
}

TEST(Sync, AFirstRunIntoAnEmptyFolderWritesACardPerRecordAndLeavesTheSetAlone)
{
    SyncFixture f;
    // Taken before the run, so that the comparisons below prove that exporting cards does not
    // touch the set.
    const std::string before = f.set_bytes();
    const std::string out = f.sync();
    EXPECT_TRUE(has(out, "sync: 2 cards written\nexit 0")) << out;
    EXPECT_EQ(before, f.set_bytes());
    ASSERT_EQ(2u, f.cards().size());
    const std::string moira = testing::read_host_file(f.card_with("Moira"));
    // One record field can feed two properties and two fields can share one: "Abernethy, Moira"
    // gives FN with its comma escaped and N split at the comma, while street and town become the
    // third and fourth parts of a single ADR.
    for (const char* line :
         {"BEGIN:VCARD\r\nVERSION:3.0\r\nUID:", "FN:Abernethy\\, Moira\r\n",
          "N:Abernethy;Moira;;;\r\n", "ORG:Abernethy Ceramics\r\n", "TEL:01632 960 214\r\n",
          "ADR:;;4 Kiln Yard;Porthaven;;;\r\n", "EMAIL:moira@abernethy.example\r\n",
          "X-TORVELA-LINE:Prefers calls before ten.\r\n"}) {
        EXPECT_TRUE(has(moira, line)) << line << "\n" << moira;
    }
    // The card is named by its UID.
    const std::string uid = sync_cards::card_uid(moira);
    EXPECT_EQ(uid + ".vcf", f.card_with("Moira").filename().string());
    // The second run has only the state of the first to tell it that nothing changed; without a
    // usable state both sides would look filled and never synced.
    EXPECT_TRUE(has(f.sync(), "sync: nothing to do\nexit 0"));
    EXPECT_EQ(before, f.set_bytes());
}

TEST(Sync, AFirstRunIntoAnEmptySetMakesARecordOfEachCard)
{
    SyncFixture f(testing::contact_set("BOOK", 50));
    // This card has FN but no N, the next one N but no FN, so both ways to a record's name are
    // covered: "Zed Newman" is taken as it stands, and "Quill;Ada" becomes "Ada Quill".
    write_card(f.folder() / "a.vcf",
               "UID:a\r\nFN:Zed Newman\r\nTEL;TYPE=cell:07700 900123\r\nX-PET:cat\r\n");
    write_card(f.folder() / "b.vcf", "UID:b\r\nN:Quill;Ada;;;\r\nEMAIL:ada@quill.example\r\n");
    const auto cards = f.cards();
    const std::string out = f.sync();
    EXPECT_TRUE(has(out, "sync: 2 records added\nexit 0")) << out;
    EXPECT_EQ("Zed Newman", f.field(1, 1));
    EXPECT_EQ("07700 900123", f.field(1, 4));
    EXPECT_EQ("Ada Quill", f.field(2, 1));
    EXPECT_EQ("ada@quill.example", f.field(2, 8));
    EXPECT_EQ(cards, f.cards()) << "reading a card does not rewrite it";
    EXPECT_TRUE(has(f.sync(), "sync: nothing to do\nexit 0"));
}

TEST(Sync, BothSidesFilledOnAFirstRunIsRefusedUnlessMerged)
{
    SyncFixture f;
    // Stands for record 2 with the name the other way round and the same phone number, plus a note
    // the record lacks. The next card matches neither record and must become a new one.
    write_card(f.folder() / "luc.vcf",
               "UID:luc\r\nFN:Luc Baptiste\r\nTEL:+33 555 012 345\r\nNOTE:From the phone\r\n");
    write_card(f.folder() / "new.vcf", "UID:new\r\nFN:Ada Quill\r\n");
    const std::string before = f.set_bytes();
    const auto cards = f.cards();
    const std::string refused = f.sync();
    EXPECT_TRUE(has(refused, "never synced: --merge pairs them")) << refused;
    EXPECT_TRUE(has(refused, "nothing written\nexit 1")) << refused;
    EXPECT_EQ(before, f.set_bytes());
    EXPECT_EQ(cards, f.cards());
    // A refused first run must not leave a state behind, or the next run would no longer count as
    // a first one.
    EXPECT_FALSE(fs::exists(f.state()));

    const std::string merged = f.sync("--merge");
    EXPECT_TRUE(has(merged, "paired record 2 (Baptiste, Luc) with card luc.vcf")) << merged;
    EXPECT_TRUE(has(merged, "record 3 added from card new.vcf")) << merged;
    EXPECT_TRUE(has(merged, "exit 0")) << merged;
    // The record's empty Notes took the card's; where both hold a value the record's is kept
    // and written to the card, which keeps the rest.
    EXPECT_EQ("From the phone", f.field(2, 9));
    EXPECT_EQ("Baptiste, Luc", f.field(2, 1));
    const std::string luc = testing::read_host_file(f.folder() / "luc.vcf");
    // The card keeps its own UID and file, but its name now follows the record: "Luc Baptiste" has
    // become "Baptiste\, Luc".
    EXPECT_TRUE(has(luc, "UID:luc\r\nFN:Baptiste\\, Luc\r\nN:Baptiste;Luc;;;\r\n")) << luc;
    EXPECT_TRUE(has(luc, "NOTE:From the phone\r\n")) << luc;
    // The group travels in a property of the program's own, with the field's label as a parameter.
    EXPECT_TRUE(has(luc, "X-TORVELA-FIELD;LABEL=\"Group\":FRIEND\r\n")) << luc;
    // The three are luc.vcf, new.vcf and a card written for record 1, which had no partner in the
    // folder.
    EXPECT_EQ(3u, f.cards().size());
    EXPECT_TRUE(has(f.sync(), "sync: nothing to do\nexit 0"));
}

TEST(Sync, EachChangeOnEitherSideReachesTheOther)
{
    SyncFixture f;
    // Sets the common starting point. Changes are told from what this run recorded, so without it
    // the edits below would belong to a first run.
    ASSERT_TRUE(has(f.sync(), "exit 0"));
    // Both paths are looked up before the edits. Moira's stays good to the end of the test because
    // a changed record rewrites its card under the same file name.
    const fs::path moira = f.card_with("Moira");
    const fs::path luc = f.card_with("Luc");
    // The card side: Moira's number changes, Luc's card is removed, a new card comes.
    std::string text = testing::read_host_file(moira);
    // The old number is 13 characters long, as is the new one. If the text were not in the card,
    // find() would give npos and replace() would throw instead of editing the wrong place.
    text.replace(text.find("01632 960 214"), 13, "01632 960 999");
    testing::write_host_file(moira, text);
    fs::remove(luc);
    write_card(f.folder() / "new.vcf", "UID:new\r\nFN:Ada Quill\r\n");
    std::string out = f.sync();
    EXPECT_TRUE(has(out, "record 1 (Abernethy, Moira) rewritten from its changed card")) << out;
    EXPECT_TRUE(has(out, "record 2 (Baptiste, Luc) deleted: its card")) << out;
    EXPECT_TRUE(has(out, "record 3 added from card new.vcf")) << out;
    EXPECT_TRUE(has(out, "exit 0")) << out;
    EXPECT_EQ("01632 960 999", f.field(1, 4));
    // Deleted as the record screen deletes: the number stays, the record is empty.
    const auto set = f.image();
    // The highest number is 3 although only two contacts are left: the new card was given number 3
    // and the emptied record 2 was not filled again.
    ASSERT_EQ(3, set.data[0].link_word());
    EXPECT_TRUE(sync_state::digest(set, 2).empty);
    // A link word of 0 means the deleted record leads to no chain of lines.
    EXPECT_EQ(0, set.data[2].link_word());

    // The record side: Moira's town changes, Ada is deleted, a record is added.
    f.change([](database_text::DatabaseImage& image) {
        image.data[1].set_field(5, "Eastbrook");
        // An empty StoredRecord in place is a deletion; erasing the element would move later
        // records to other numbers and break their pairing with cards. The new record then lands
        // at index 4, hence the link word of 4.
        image.data[3] = StoredRecord{};
        StoredRecord added;
        added.set_field(1, "Castellano, Ines");
        image.data.push_back(added);
        image.data[0].set_link_word(4);
    });
    out = f.sync();
    EXPECT_TRUE(has(out, "record 1 (Abernethy, Moira) changed: card")) << out;
    EXPECT_TRUE(has(out, "card new.vcf removed: record 3 was deleted")) << out;
    EXPECT_TRUE(has(out, "added for record 4 (Castellano, Ines)")) << out;
    EXPECT_TRUE(has(out, "exit 0")) << out;
    EXPECT_TRUE(has(testing::read_host_file(moira), "ADR:;;4 Kiln Yard;Eastbrook;;;\r\n"));
    EXPECT_FALSE(fs::exists(f.folder() / "new.vcf"));
    // The new card is found by its content, since its file name comes from a UID the test cannot
    // foresee.
    EXPECT_FALSE(f.card_with("FN:Castellano\\, Ines").empty());
    // Two remain, Moira's and the one for Castellano: Luc's card was removed by the test and
    // new.vcf by the sync.
    EXPECT_EQ(2u, f.cards().size());
    EXPECT_TRUE(has(f.sync(), "sync: nothing to do\nexit 0"));
}

// What a record cannot show stays in the card: a picture, a second address, properties of
// other programs, and the whole of a value longer than its field, as long as the user leaves
// that value alone.
TEST(Sync, ACardKeepsWhatItsRecordCannotShowAcrossAChangedRecord)
{
    SyncFixture f(testing::contact_set("BOOK", 50));
    // At 67 characters this is more than twice what the field holds, so the record gets only a
    // part of it and the card has the sole full copy.
    const std::string long_note =
        "A note much longer than the thirty characters the Notes field holds";
    write_card(f.folder() / "zed.vcf",
               "UID:zed\r\nFN:Zed Newman\r\nN:Newman;Zed;;;\r\nTEL;TYPE=cell:07700 900123\r\n"
               "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD\r\n"
               "ADR;TYPE=home:;;1 High Street;Porthaven;;PV1 1AA;\r\n"
               "ADR;TYPE=work:;;2 Low Road;Eastbrook;;EB1 2BB;\r\n"
               "X-ANDROID-CUSTOM:vnd.android.cursor.item/nickname;Zee\r\n"
               "NOTE:" +
                   long_note + "\r\n");
    ASSERT_TRUE(has(f.sync(), "exit 0"));
    // Only the phone is touched. The shortened note in the record is the same as after the last
    // sync, so it must not be taken for an edit and written over the full one.
    f.change([](database_text::DatabaseImage& image) { image.data[1].set_field(4, "07700 1"); });
    const std::string out = f.sync();
    EXPECT_TRUE(has(out, "record 1 (Zed Newman) changed: card zed.vcf rewritten")) << out;
    const std::string card = testing::read_host_file(f.folder() / "zed.vcf");
    // The untouched properties must come back exactly as they were given. The phone is the
    // exception: its property is written anew as a plain TEL, without the TYPE=cell it came with.
    for (const std::string line :
         {"UID:zed\r\n", "N:Newman;Zed;;;\r\n",
          "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD\r\n",
          "ADR;TYPE=home:;;1 High Street;Porthaven;;PV1 1AA;\r\n",
          "ADR;TYPE=work:;;2 Low Road;Eastbrook;;EB1 2BB;\r\n",
          "X-ANDROID-CUSTOM:vnd.android.cursor.item/nickname;Zee\r\n", "TEL:07700 1\r\n"}) {
        EXPECT_TRUE(has(card, line)) << line << "\n" << card;
    }
    EXPECT_TRUE(has(card, "NOTE:A note much longer")) << card;
    EXPECT_FALSE(has(card, "07700 900123")) << card;
    // The note is compared through the parsed lines and not in the file's text, so the result does
    // not depend on how the writer breaks long lines. Counting the NOTE lines catches a shortened
    // note written next to the full one.
    std::string unfolded;
    int notes = 0;
    for (const auto& line : sync_cards::card_lines(card)) {
        unfolded += line.raw + "\n";
        notes += line.name == "NOTE" ? 1 : 0;
    }
    EXPECT_EQ(1, notes) << card;
    EXPECT_TRUE(has(unfolded, "NOTE:" + long_note + "\n")) << unfolded;
    EXPECT_TRUE(has(f.sync(), "sync: nothing to do\nexit 0"));
}

TEST(Sync, BothSidesChangedKeepsBothVersionsAndEndsWithThree)
{
    SyncFixture f;
    ASSERT_TRUE(has(f.sync(), "exit 0"));
    const fs::path moira = f.card_with("Moira");
    std::string text = testing::read_host_file(moira);
    text.replace(text.find("01632 960 214"), 13, "01632 960 555");
    testing::write_host_file(moira, text);
    // The same field now differs on both sides from what the last sync saw, so neither value can
    // simply be carried over.
    f.change([](database_text::DatabaseImage& image) { image.data[1].set_field(4, "01632 1"); });
    const std::string out = f.sync();
    EXPECT_TRUE(has(out, "conflict: record 1 (Abernethy, Moira) and its card")) << out;
    EXPECT_TRUE(has(out, "the card's version is record 3 (marked)")) << out;
    // Status 3 tells of a conflict but not of a failed run: both versions have been stored by
    // then, as the checks below show.
    EXPECT_TRUE(has(out, "1 conflict\nexit 3")) << out;
    // The database wins in place; the card's version is a marked record saying so.
    EXPECT_EQ("01632 1", f.field(1, 4));
    EXPECT_TRUE(has(testing::read_host_file(moira), "TEL:01632 1\r\n"));
    const auto set = f.image();
    EXPECT_EQ("01632 960 555", std::string(set.data[3].field(4)));
    // A type word other than 0 is the mark that the output speaks of.
    EXPECT_NE(0, set.data[3].type_word());
    // The record's link word is the head of its chain of lines. The first line is the notice of
    // the conflict, and the second is the contact's own line, which came back from the card.
    const auto lines = record_transfer::chain_texts(set, set.data[3].link_word());
    ASSERT_EQ(2u, lines.size());
    EXPECT_TRUE(lines[0].starts_with("Sync conflict: the card's version of record 1, "))
        << lines[0];
    EXPECT_EQ("Prefers calls before ten.", lines[1]);
    // Both versions are cards too.
    EXPECT_EQ(3u, f.cards().size());
    EXPECT_FALSE(f.card_with("TEL:01632 960 555").empty());
    EXPECT_TRUE(has(f.sync(), "sync: nothing to do\nexit 0"));
}

TEST(Sync, DryRunTellsAndWritesNothing)
{
    SyncFixture f;
    const std::string before = f.set_bytes();
    const std::string out = f.sync("--dry-run");
    // Each planned step is told with "would:" in front, and the summary still counts the cards as
    // a real run would.
    EXPECT_TRUE(has(out, "would: card ")) << out;
    EXPECT_TRUE(has(out, "dry run: 2 cards written; nothing written\nexit 0")) << out;
    EXPECT_TRUE(f.cards().empty());
    // A state written by a dry run would make the next real run believe the cards had already been
    // exported.
    EXPECT_FALSE(fs::exists(f.state()));
    EXPECT_EQ(before, f.set_bytes());
}

TEST(Sync, RefusalsWriteNothing)
{
    SyncFixture f;
    ASSERT_TRUE(has(f.sync(), "exit 0"));
    const std::string state = testing::read_host_file(f.state());
    // A case does its own damage, runs the tool and returns the output. It must also put the
    // folder back before returning, because the loop compares the cards from before and after the
    // whole case and the next case starts from the same folder.
    struct Case {
        const char* name;
        std::function<std::string(SyncFixture&)> run;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"another folder",
         [](SyncFixture& s) {
             // The directory above the set and the cards does exist, so the refusal comes from its
             // not being the folder named in the state.
             return tool("sync " + shell_quoted(s.menu().string()) + " " +
                         shell_quoted(s.dir().str()));
         },
         "was synced with"},
        {"the folder emptied whole",
         [](SyncFixture& s) {
             // A copy is kept because the files are really removed; putting the same bytes back
             // lets the loop's comparison hold.
             const auto kept = s.cards();
             for (const auto& [name, bytes] : kept) {
                 fs::remove(s.folder() / name);
             }
             const std::string out = s.sync();
             for (const auto& [name, bytes] : kept) {
                 testing::write_host_file(s.folder() / name, bytes);
             }
             return out;
         },
         "holds none of the cards of the last sync; nothing is deleted"},
        {"a card that is not one",
         [](SyncFixture& s) {
             testing::write_host_file(s.folder() / "bad.vcf", "BEGIN:VCARD\r\nFN:x\r\n");
             const std::string out = s.sync();
             fs::remove(s.folder() / "bad.vcf");
             return out;
         },
         "bad.vcf: line 1: the card has no END:VCARD"},
        {"an unknown option", [](SyncFixture& s) { return s.sync("--fast"); },
         "sync --fast: unknown option"},
    };
    for (const Case& c : cases) {
        const std::string before = f.set_bytes();
        const auto cards = f.cards();
        const std::string out = c.run(f);
        EXPECT_TRUE(has(out, c.says)) << c.name << ": " << out;
        // Either status is accepted, as the cases mix refused runs with a wrong command line.
        EXPECT_TRUE(has(out, "exit 1") || has(out, "exit 2")) << c.name << ": " << out;
        EXPECT_EQ(before, f.set_bytes()) << c.name;
        EXPECT_EQ(cards, f.cards()) << c.name;
        // The state must be unchanged to the byte, or a refusal could alter what the next run
        // takes for the last sync.
        EXPECT_EQ(state, testing::read_host_file(f.state())) << c.name;
    }
}

// A card value that the record screen would offer as a program link, leading blanks or not,
// is refused with every such card named, unless --allow-links lets it in and says so.
TEST(Sync, ACardValueThatWouldBeAProgramLinkIsRefusedUnlessAllowed)
{
    SyncFixture f;
    ASSERT_TRUE(has(f.sync(), "exit 0"));
    const fs::path moira = f.card_with("Moira");
    std::string text = testing::read_host_file(moira);
    const std::string company = "Abernethy Ceramics";
    // The semicolon is escaped because it separates the parts of an ORG value; once read, the
    // value is "@touch PWNED;Next page", as the messages below show it.
    text.replace(text.find(company), company.size(), "@touch PWNED\\;Next page");
    testing::write_host_file(moira, text);
    write_card(f.folder() / "blanks.vcf",
               "UID:blanks\r\nFN:Ada Quill\r\nNOTE:   @touch PWNED;Next page\r\n");
    // These snapshots are taken after the two cards were altered, so they hold the link texts and
    // show that a refused run leaves the cards as the user wrote them.
    const std::string before = f.set_bytes();
    const auto cards = f.cards();
    const std::string state = testing::read_host_file(f.state());
    // Both ways of running must name both cards: the check does not stop at the first, and a dry
    // run ends with the same refusal.
    for (const char* options : {"", "--dry-run"}) {
        const std::string out = f.sync(options);
        EXPECT_TRUE(has(out, moira.filename().string() +
                                 ": ORG \"@touch PWNED;Next page\" would be offered as a "
                                 "program link (--allow-links"))
            << out;
        EXPECT_TRUE(has(out, "blanks.vcf: NOTE \"   @touch PWNED;Next page\" would be offered"))
            << out;
        EXPECT_TRUE(has(out, "exit 1")) << out;
        EXPECT_EQ(before, f.set_bytes());
        EXPECT_EQ(cards, f.cards());
        EXPECT_EQ(state, testing::read_host_file(f.state()));
    }

    const std::string out = f.sync("--allow-links");
    EXPECT_TRUE(has(out, moira.filename().string() +
                             ": ORG \"@touch PWNED;Next page\" let in as a program link"))
        << out;
    EXPECT_TRUE(has(out, "blanks.vcf: NOTE \"   @touch PWNED;Next page\" let in")) << out;
    EXPECT_TRUE(has(out, "exit 0")) << out;
    // The record holds the plain text, without the backslash that the card needed.
    EXPECT_EQ("@touch PWNED;Next page", f.field(1, 2));
    // Once the record holds it, the link is the user's own.
    EXPECT_TRUE(has(f.sync(), "sync: nothing to do\nexit 0"));
}

TEST(Sync, ASetInUseIsRefusedOrWaitedFor)
{
    SyncFixture f;
    // The lock is held by the test process itself while each sync runs as a process of its own, so
    // the tool meets it as another program's lock.
    auto lock = std::make_unique<platform::FileLock>();
    ASSERT_EQ(platform::FileLock::Result::locked,
              lock->lock((f.menu().parent_path() / "BOOK.DTA").string(), nullptr));
    const std::string refused = f.sync();
    EXPECT_TRUE(has(refused, "is in use by another program")) << refused;
    EXPECT_TRUE(has(refused, "nothing written\nexit 1")) << refused;
    EXPECT_TRUE(f.cards().empty());
    // The lock is still held when the second is over, so a wait that runs out must end just like
    // the plain refusal.
    const std::string timed_out = f.sync("--wait 1");
    EXPECT_TRUE(has(timed_out, "waiting up to 1 seconds")) << timed_out;
    EXPECT_TRUE(has(timed_out, "nothing written\nexit 1")) << timed_out;
    EXPECT_TRUE(f.cards().empty());
    // Frees the lock after 300 ms, far inside the 20 seconds allowed. If the tool starts later
    // than that it finds the set free, and the result is the same. The thread uses the test's own
    // lock variable, so it has to be joined before the test ends.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        lock->release();
    });
    const std::string waited = f.sync("--wait 20");
    release.join();
    EXPECT_TRUE(has(waited, "sync: 2 cards written\nexit 0")) << waited;
}

// ---- A run ended at any write --------------------------------------------------------------

// Four contacts synced, then on the card side Moira's phone changed, Castellano's card removed,
// Dunmore's phone changed and a card added; on the record side Moira's town changed (so Moira
// is a conflict), Luc's phone changed and a record added.
void changes_on_both_sides(const SyncFixture& f)
{
    // A failed ASSERT leaves only this function, not the test that called it; the caller has to
    // look at HasFatalFailure() before going on.
    ASSERT_TRUE(has(f.sync(), "exit 0"));
    // The two new contacts become records 3 and 4. A second sync follows so that they have cards
    // and count as unchanged before the real edits begin.
    f.change([](database_text::DatabaseImage& image) {
        for (const char* name : {"Castellano, Ines", "Dunmore, Patrick"}) {
            StoredRecord added;
            added.set_field(1, name);
            added.set_field(4, "01632 960 118");
            image.data.push_back(added);
        }
        image.data[0].set_link_word(4);
    });
    ASSERT_TRUE(has(f.sync(), "exit 0"));
    // The text to replace must be in the card: otherwise find() gives npos and replace() throws.
    const auto replace_in = [](const fs::path& card, const std::string& from,
                               const std::string& to) {
        std::string text = testing::read_host_file(card);
        text.replace(text.find(from), from.size(), to);
        testing::write_host_file(card, text);
    };
    // The card gets another phone while the record below gets another town. Though the fields
    // differ, this is a conflict, as sides are compared per contact and not per field.
    replace_in(f.card_with("Moira"), "01632 960 214", "01632 960 999");
    replace_in(f.card_with("Dunmore"), "01632 960 118", "01632 960 777");
    fs::remove(f.card_with("Castellano"));
    write_card(f.folder() / "new.vcf", "UID:new\r\nFN:Ada Quill\r\nTEL:07700 900 123\r\n");
    f.change([](database_text::DatabaseImage& image) {
        image.data[1].set_field(5, "Eastbrook");
        image.data[2].set_field(4, "+33 555 000 111");
        StoredRecord added;
        added.set_field(1, "Young, Derek");
        added.set_field(4, "01632 960 450");
        image.data.push_back(added);
        image.data[0].set_link_word(5);
    });
}

// The sync of the fixture in a child process, with the nth change of a file failing as on a
// full disk, or the process ended right after it (as kill -9 would); true when the run stopped
// there, false when it finished first.
bool sync_stopped_at(const SyncFixture& f, platform::FileFaults::Fault fault, std::uint64_t n)
{
    // The sync is called directly in a child process, not through the program, because the faults
    // are handed over as a pointer and because one kind of fault ends the whole process.
    const pid_t child = ::fork();
    if (child == 0) {
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, 1);
        ::dup2(quiet, 2);
        // The faults live only in the child, so the parent's own file work is not affected. The
        // child leaves by _exit, which runs no destructors, so the fixture and its directory
        // remain the parent's.
        platform::FileFaults faults;
        faults.arm(fault, n);
        ::_exit(sync_command::sync(f.menu().string(), f.folder().string(), {}, &faults));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    // An ended process is known by its special exit code, a full disk by the sync's ordinary error
    // status. Other statuses, such as 0 or the 3 of a conflict, mean that the run got through
    // before its nth change.
    const int stopped = fault == platform::FileFaults::Fault::end_process
                            ? platform::FileFaults::ended_exit_code
                            : sync_command::exit_error;
    return WIFEXITED(status) && WEXITSTATUS(status) == stopped;
}

// What each side holds: "name | phone" of every record that is not empty, and of every card.
std::multiset<std::string> record_contacts(const SyncFixture& f)
{
    // A multiset keeps duplicates, so a contact added twice by a repeated run shows up as a
    // difference.
    std::multiset<std::string> out;
    const auto set = f.image();
    for (std::uint16_t n = 1; n < set.data.size(); ++n) {
        // Deleted records keep their number and stay in the data, so they have to be skipped by
        // their empty digest.
        if (!sync_state::digest(set, n).empty) {
            out.insert(f.field(n, 1) + " | " + f.field(n, 4));
        }
    }
    return out;
}

std::multiset<std::string> card_contacts(const SyncFixture& f)
{
    std::multiset<std::string> out;
    for (const auto& [name, text] : f.cards()) {
        if (name.starts_with(".")) {
            continue;  // a new file that never took its name
        }
        std::string shown, phone;
        for (const auto& line : sync_cards::card_lines(text)) {
            // Cuts at the first colon, so parameters between the property's name and its value are
            // dropped as well.
            const std::string value = line.raw.substr(line.raw.find(':') + 1);
            shown = line.name == "FN" ? value : shown;
            phone = line.name == "TEL" ? value : phone;
        }
        // Removes the escape in "Abernethy\, Moira", so that the text equals field 1 of the record
        // and both sides can be compared with one list.
        std::erase(shown, '\\');
        out.insert(shown + " | " + phone);
    }
    return out;
}

TEST(Sync, AFailureOrAnEndAtAnyWriteLeavesBothSidesWholeAndTheNextRunFinishesTheWork)
{
    using Fault = platform::FileFaults::Fault;
    // Six contacts: of the four that were synced Castellano is gone, and Ada, Young and the second
    // version of Moira have come.
    const std::multiset<std::string> finished = {
        "Abernethy, Moira | 01632 960 214",  // the record's version, which wins
        "Abernethy, Moira | 01632 960 999",  // the card's version, kept as a record
        "Ada Quill | 07700 900 123",        "Baptiste, Luc | +33 555 000 111",
        "Dunmore, Patrick | 01632 960 777", "Young, Derek | 01632 960 450"};
    SyncFixture f;
    changes_on_both_sides(f);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // Each run starts from the same two sides, kept aside (in place, as the state names the
    // folder by its path).
    const fs::path kept = f.dir().path() / "kept";
    fs::create_directories(kept);
    for (const char* side : {"db", "cards"}) {
        fs::copy(f.dir().path() / side, kept / side, fs::copy_options::recursive);
    }
    // Both directories are removed before the copy, so that a journal or a half-written file from
    // the stopped run before cannot leak into the next one.
    const auto start_again = [&] {
        for (const char* side : {"db", "cards"}) {
            fs::remove_all(f.dir().path() / side);
            fs::copy(kept / side, f.dir().path() / side, fs::copy_options::recursive);
        }
    };
    for (const auto& [fault, what] : {std::pair{Fault::end_process, "ended after"},
                                      std::pair{Fault::disk_full, "disk full at"}}) {
        std::uint64_t n = 1;
        // Raises n until a run finishes without reaching its nth change. Each change is thus the
        // point of failure once, without the test having to know how many there are.
        for (;; ++n) {
            start_again();
            if (!sync_stopped_at(f, fault, n)) {
                break;
            }
            const std::string run = std::string(what) + " change " + std::to_string(n);
            // Sound, or with the journal of its unfinished change that the next writer rolls
            // back.
            const std::string check = tool("check " + shell_quoted(f.menu().string()));
            // The check runs before the next sync, on the set just as the stop left it.
            EXPECT_TRUE(has(check, "exit 0") || has(check, "of a change that did not end is there"))
                << run << ": " << check;
            // A card under its real name must be complete, down to its last line. Only files whose
            // names start with a dot may be cut short.
            for (const auto& [name, text] : f.cards()) {
                if (!name.starts_with(".")) {
                    EXPECT_TRUE(text.ends_with("END:VCARD\r\n")) << run << ": " << name;
                }
            }
            const std::string out = f.sync();
            // The conflict may be met in this run, which gives 3, or may have been dealt with
            // before the stop, which gives 0.
            EXPECT_TRUE(has(out, "exit 0") || has(out, "exit 3")) << run << ": " << out;
            EXPECT_TRUE(has(f.sync(), "sync: nothing to do\nexit 0")) << run;
            EXPECT_TRUE(has(tool("check " + shell_quoted(f.menu().string())), "exit 0")) << run;
            // The stopped run and the next one together must give exactly the contacts of one
            // undisturbed run: none lost, none doubled.
            EXPECT_EQ(finished, record_contacts(f)) << run;
            EXPECT_EQ(finished, card_contacts(f)) << run;
        }
        // n is the first number that was not reached, so more than 3 means that at least three
        // changes were really interrupted. This keeps the loop from passing without having tested
        // anything.
        EXPECT_GT(n, 3u) << what << ": the run writes cards, the set and its state";
    }
    // One run without a fault, from the same start, confirms that the expected list is what an
    // undisturbed sync gives.
    start_again();
    EXPECT_TRUE(has(f.sync(), "exit 3"));
    EXPECT_EQ(finished, record_contacts(f));
    EXPECT_EQ(finished, card_contacts(f));
}

TEST(SyncState, TextRoundTripsAndBadTextIsRefused)
{
    sync_state::State state;
    state.directory = "/home/ann/my cards";
    sync_state::Pair pair;
    pair.record = 7;
    // A pair is one line with its parts separated by blanks. A blank in the name, the escape-like
    // % and an empty UID would each upset a plain split, so they must survive the round trip.
    pair.file = "odd name%.vcf";
    pair.uid = "";
    pair.card_hash = 0xfeedULL;
    pair.record_digest.parts[3] = 42;
    pair.record_digest.empty = false;
    state.pairs.push_back(pair);
    std::string error;
    const auto back = sync_state::parse(sync_state::to_text(state), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(state.directory, back->directory);
    ASSERT_EQ(1u, back->pairs.size());
    EXPECT_EQ(pair.file, back->pairs[0].file);
    EXPECT_EQ(pair.uid, back->pairs[0].uid);
    EXPECT_EQ(pair.card_hash, back->pairs[0].card_hash);
    EXPECT_TRUE(pair.record_digest == back->pairs[0].record_digest);
    // In turn: no text, a wrong first line, no directory, a pair for record 0, which is the header
    // and no contact, a digest with two parts where the pair before has ten, and a line of an
    // unknown kind.
    for (const std::string bad :
         {"", "not a state\n", "torvela-db sync state 1\n",
          "torvela-db sync state 1\ndirectory /x\npair 0 a.vcf u 1 1,1,1,1,1,1,1,1,1,1 filled\n",
          "torvela-db sync state 1\ndirectory /x\npair 1 a.vcf u 1 1,1 filled\n",
          "torvela-db sync state 1\ndirectory /x\nwhat\n"}) {
        EXPECT_FALSE(sync_state::parse(bad, error)) << bad;
    }
}

}  // namespace
}  // namespace torvela
