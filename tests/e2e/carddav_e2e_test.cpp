// The address book's round trip through a real CardDAV server: Radicale on 127.0.0.1 with a
// storage folder of the test's own, vdirsyncer with the configuration and the sync script of
// docs/contacts-sync.md, the real program changing records in tmux, and khard reading the vdir.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "e2e/screen_rows.h"
#include "support/database_builder.h"
#include "support/temporary_directory.h"
#include "support/tmux_session.h"
#include "sync_cards.h"

namespace torvela {
namespace {

namespace fs = std::filesystem;
using testing::command_output;
using testing::shell_quoted;

// Names the collection folder and the path in url(). The curl login in http() and the guide's
// placeholder URL spell the same name out, so a change here has to be made there too.
constexpr const char* user = "ann";

// The echo runs only when `command -v` succeeds, so the output is exactly "yes\n" or nothing. The
// program name goes into the shell line unquoted and has to be a plain word.
bool installed(const char* program)
{
    return command_output(std::string("command -v ") + program + " >/dev/null && echo yes") ==
           "yes\n";
}

// Binds a loopback socket with the port left at 0, which makes the kernel choose an unused one,
// and reads the choice back with getsockname. The result is 0 when either call fails.
int free_port()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, because an empty string is found at
// every position and the loop would not end. Text that does not occur is left alone without any
// report.
void replace_all(std::string& text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// The fenced block of the guide that starts with the line "```kind".
std::string guide_block(const std::string& kind)
{
    const std::string guide =
        testing::read_host_file(fs::path(TORVELA_SOURCE_DIR) / "docs" / "contacts-sync.md");
    // The newline belongs to the searched text, so the kind must be the whole rest of the fence
    // line: "sh" does not match a block opened as "shell".
    const std::string open = "```" + kind + "\n";
    const std::size_t start = guide.find(open);
    if (start == std::string::npos) {
        return {};
    }
    const std::size_t body = start + open.size();
    // substr takes a length, hence the subtraction. Without a closing fence find gives npos, the
    // length becomes huge, and substr cuts it down to the rest of the guide.
    return guide.substr(body, guide.find("```", body) - body);
}

// Radicale on a free loopback port with a storage folder inside the test's directory, no
// authentication; stopped when the test ends.
class CardDavServer {
public:
    // The port is chosen in the initializer list because the configuration written below already
    // contains it.
    explicit CardDavServer(const fs::path& root) : root_(root), port_(free_port())
    {
        const fs::path book = storage() / "collection-root" / user / "contacts";
        fs::create_directories(book);
        // This file is what makes Radicale take the folder for an address book. With it in place
        // beforehand, no request has to create the collection.
        testing::write_host_file(book / ".Radicale.props", R"({"tag": "VADDRESSBOOK"})");
        // With type "none" Radicale takes the login's user name without checking it, and the
        // "authenticated" rights then need that name. This is why http() sends a login although
        // none is verified.
        testing::write_host_file(root / "radicale.conf",
                                 "[server]\nhosts = 127.0.0.1:" + std::to_string(port_) +
                                     "\n[auth]\ntype = none\n[rights]\ntype = authenticated\n"
                                     "[storage]\nfilesystem_folder = " +
                                     storage().string() + "\n[logging]\nlevel = warning\n");
        // The server runs in the background and both its streams go to the log, so the only output
        // left is the process number printed by `echo $!`.
        pid_ = command_output("radicale --config " +
                              shell_quoted((root / "radicale.conf").string()) + " >" +
                              shell_quoted((root / "radicale.log").string()) + " 2>&1 & echo $!");
        // The number is later placed in the middle of a shell command, where its line end would
        // split the command before the semicolon.
        while (!pid_.empty() && pid_.back() == '\n') {
            pid_.pop_back();
        }
        // Radicale needs a moment before it listens. The wait is 100 pauses of 100 ms, about ten
        // seconds plus the requests themselves. Running out of tries is not reported here; the
        // test asks answers() again before it goes on.
        for (int tries = 0; tries < 100 && !answers(); ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    // Asks the process to end, looks up to ten times at 0.2 s intervals, about two seconds,
    // whether it is gone, and then kills it outright. The wait matters because the folder the
    // server writes to is removed right after this destructor. An empty process number means there
    // is nothing to stop.
    ~CardDavServer()
    {
        if (!pid_.empty()) {
            (void)command_output("kill " + pid_ + "; for i in 1 2 3 4 5 6 7 8 9 10; do kill -0 " +
                                 pid_ + " 2>/dev/null || break; sleep 0.2; done; kill -9 " + pid_ +
                                 " 2>/dev/null");
        }
    }
    // The object owns the server process; a copy would stop the same process a second time.
    CardDavServer(const CardDavServer&) = delete;
    CardDavServer& operator=(const CardDavServer&) = delete;

    // An empty card name leaves the address of the book itself. While nothing listens on the port,
    // curl prints 000 as the status, which counts as no answer.
    [[nodiscard]] bool answers() const { return http("GET", "", "") == "200"; }
    [[nodiscard]] std::string url() const
    {
        // The closing slash is needed, since http() appends the card's file name directly.
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + user + "/contacts/";
    }
    [[nodiscard]] fs::path storage() const { return root_ / "storage"; }
    [[nodiscard]] fs::path book() const
    {
        return storage() / "collection-root" / user / "contacts";
    }
    // The HTTP status of a request on a card (or the book), the body sent from a file.
    [[nodiscard]] std::string http(const std::string& method, const std::string& card,
                                   const std::string& body) const
    {
        // The response body is thrown away and only the status code is written, without a line
        // end, so callers can compare the output directly with "200". The time limit keeps a
        // hanging server from blocking the test.
        std::string command =
            "timeout 20 curl -s -o /dev/null -w '%{http_code}' -u ann:secret -X " + method + " ";
        // The body travels through a file and --data-binary because a card's CRLF line ends must
        // arrive unchanged. Each call with a body overwrites the same file. GET and DELETE pass an
        // empty body and send no content type.
        if (!body.empty()) {
            const fs::path file = root_ / "body.vcf";
            testing::write_host_file(file, body);
            command +=
                "-H 'Content-Type: text/vcard' --data-binary @" + shell_quoted(file.string()) + " ";
        }
        return command_output(command + shell_quoted(url() + card));
    }
    // The cards the server holds, by file.
    [[nodiscard]] std::map<std::string, std::string> cards() const
    {
        // Reads the storage folder directly, not over HTTP, so the result shows what Radicale
        // really stored. The extension test leaves out .Radicale.props. The map is ordered by file
        // name, and two snapshots can be compared as a whole.
        std::map<std::string, std::string> out;
        for (const auto& entry : fs::directory_iterator(book())) {
            if (entry.path().extension() == ".vcf") {
                out[entry.path().filename().string()] = testing::read_host_file(entry.path());
            }
        }
        return out;
    }
    // Returns the file name of the first card, in file name order, whose raw bytes contain the
    // text. The text must therefore be written as in the card, with an escaped comma as in
    // "FN:Young\\, Derek". Without a match the name is empty, and a cards.at() on it throws, which
    // fails the test.
    [[nodiscard]] std::string card_with(const std::string& text) const
    {
        for (const auto& [name, bytes] : cards()) {
            if (bytes.find(text) != std::string::npos) {
                return name;
            }
        }
        return {};
    }

private:
    fs::path root_;
    int port_ = 0;
    std::string pid_;
};

// The value of the card's first line of the property (unfolded), or empty.
std::string property(const std::string& card, const std::string& name)
{
    for (const auto& line : sync_cards::card_lines(card)) {
        if (line.name == name) {
            // Everything up to the first colon is dropped, parameters included:
            // "TEL;TYPE=cell:07700 900 123" gives "07700 900 123". Escapes in the value stay as
            // they are.
            return line.raw.substr(line.raw.find(':') + 1);
        }
    }
    return {};
}

// Holds one test's whole setup in a temporary folder: server storage, vdir, database and the three
// tools' configurations. The database itself is not made here; the test creates it with
// `torvela-db demo db`, which has to happen before dump() or a sync.
class RoundTrip {
public:
    RoundTrip() : server_(dir_.path())
    {
        std::string config = guide_block("ini");
        // The searched paths must match the guide letter for letter, as replace_all skips a
        // missing one silently. Otherwise the tools would work on the guide's own paths and not on
        // the test's folder.
        replace_all(config, "~/.local/share/vdirsyncer/status/",
                    (dir_.path() / "status/").string());
        // Joining with an empty name adds the closing slash that the replaced path also has.
        replace_all(config, "~/.local/share/torvela/contacts/", (vdir() / "").string());
        replace_all(config, "https://dav.example.com/ann/contacts/", server_.url());
        testing::write_host_file(dir_.path() / "vdirsyncer.conf", config);
        std::string script = guide_block("sh");
        replace_all(script, "$HOME/torvela/TORVELA.MDF", menu().string());
        replace_all(script, "$HOME/.local/share/torvela/contacts", vdir().string());
        replace_all(script, "$HOME/.local/bin", std::string(TORVELA_BINARY_DIR));
        testing::write_host_file(dir_.path() / "both-syncs", script);
        // /bin/true as both editors ends at once, so khard cannot open an editor and wait for
        // input.
        testing::write_host_file(dir_.path() / "khard.conf",
                                 "[addressbooks]\n[[book]]\npath = " + vdir().string() +
                                     "/\n[general]\ndefault_action = list\neditor = /bin/true\n"
                                     "merge_editor = /bin/true\n");
        fs::create_directories(vdir());
    }
    [[nodiscard]] const CardDavServer& server() const { return server_; }
    [[nodiscard]] fs::path vdir() const { return dir_.path() / "contacts"; }
    [[nodiscard]] fs::path menu() const { return dir_.path() / "db" / "TORVELA.MDF"; }
    [[nodiscard]] bool configured() const
    {
        // Reads the guide again, because the constructor has no way to report a missing block.
        return !guide_block("ini").empty() && !guide_block("sh").empty();
    }
    // A shell command with torvela-db on the PATH and the test's vdirsyncer configuration.
    [[nodiscard]] std::string run(const std::string& command) const
    {
        // `env` is needed because the command is run by `timeout`, which would take a bare
        // PATH=... for the name of the program. $PATH stays outside the quotes so that the shell
        // expands it.
        return in_test_folder("env PATH=" + shell_quoted(std::string(TORVELA_BINARY_DIR)) +
                              ":$PATH " + command);
    }
    // The guide's script, which puts torvela-db on the PATH itself.
    [[nodiscard]] std::string both_syncs() const { return in_test_folder("sh both-syncs"); }
    [[nodiscard]] std::string dump() const
    {
        return run("torvela-db dump " + shell_quoted(menu().string()));
    }
    // The description of one record in the dump, from "[record N]" to the blank line after it.
    [[nodiscard]] std::string record(int number) const
    {
        const std::string text = dump();
        // The closing bracket belongs to the heading, so that record 2 is not found at "[record
        // 25]".
        const std::string head = "[record " + std::to_string(number) + "]\n";
        const std::size_t at = text.find(head);
        // A record that is not in the dump gives an empty string. If no blank line follows, the
        // length passed to substr is too large and the text runs to the end of the dump.
        return at == std::string::npos ? std::string()
                                       : text.substr(at, text.find("\n\n", at) - at);
    }
    [[nodiscard]] const testing::TemporaryDirectory& dir() const { return dir_; }

private:
    [[nodiscard]] std::string in_test_folder(const std::string& command) const
    {
        // Errors are merged into the output, and the last line is "exit N", so one string carries
        // both the messages and the result. The semicolon before echo prints that line after a
        // failure too. A command stopped after 120 seconds shows as "exit 124".
        return command_output("cd " + shell_quoted(dir_.str()) + " && VDIRSYNCER_CONFIG=" +
                              shell_quoted((dir_.path() / "vdirsyncer.conf").string()) +
                              " timeout 120 " + command + " 2>&1; echo exit $?");
    }

    // The order of these two members matters: the folder must exist before the server starts in
    // it, and is removed only after the server has been stopped.
    testing::TemporaryDirectory dir_;
    CardDavServer server_;
};

// An HTTP status of the 2xx kind.
bool succeeded(const std::string& status) { return status.size() == 3 && status[0] == '2'; }

bool has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Changes record 1's phone, deletes record 2 and adds a record, in the real program.
void change_records(testing::TmuxSession& s)
{
    // Every key is followed by a wait for the screen it leads to, so no key is sent to a screen
    // that is not there yet. The ASSERT macros return from the function they stand in, which is
    // why these helpers return void.
    s.keys("F3");
    ASSERT_TRUE(s.wait_for("Abernethy, Moira")) << s.screen();
    // F6: down to Phone (the sixth field), its last three digits typed again, F2 saves.
    s.keys("F6");
    ASSERT_TRUE(s.wait_for("Modify Database")) << s.screen();
    // Five times Enter leads from the first field to the sixth.
    for (int field = 1; field < 6; ++field) {
        s.keys("Enter");
    }
    ASSERT_TRUE(s.wait_for("Phone:       01632 960 214")) << s.screen();
    s.keys("End");
    s.keys("BSpace BSpace BSpace");
    s.type("777");
    ASSERT_TRUE(s.wait_for("Phone:       01632 960 777")) << s.screen();
    s.keys("F2");
    ASSERT_TRUE(s.wait_for("View Database")) << s.screen();
    // Record 2 deleted.
    s.keys("Down");
    // The space after the number keeps "Record: 20" and the like from matching.
    ASSERT_TRUE(s.wait_for("Record: 2 ")) << s.screen();
    s.keys("d");
    ASSERT_TRUE(s.wait_for("DELETE record? (Y/N)")) << s.screen();
    s.keys("y");
    ASSERT_TRUE(s.wait_for("View Database")) << s.screen();
    // A record added.
    s.keys("F7");
    ASSERT_TRUE(s.wait_for("Add to Database")) << s.screen();
    // The name field must be shown empty before typing starts, so that the new name does not land
    // in the previous screen.
    ASSERT_TRUE(s.wait_for("Name:        ░")) << s.screen();
    s.type("Zeller, Anna");
    for (int field = 1; field < 6; ++field) {
        s.keys("Enter");
    }
    s.type("01632 960 808");
    ASSERT_TRUE(s.wait_for("Phone:       01632 960 808")) << s.screen();
    s.keys("F2");
    ASSERT_TRUE(s.wait_for("Add a record (X = stop asking)? (Y/N)")) << s.screen();
    s.keys("n");
    ASSERT_TRUE(s.wait_for("View Database")) << s.screen();
    s.keys("Escape");
    ASSERT_TRUE(s.wait_for("<A> Welcome to TORVELA")) << s.screen();
}

// The guide's way to sync from inside the program: F8 with the torvela-db command, which is
// handed the program's lock; the program reads the records again afterwards.
void sync_from_the_program(testing::TmuxSession& s, const RoundTrip& trip)
{
    s.keys("F8");
    ASSERT_TRUE(s.wait_for("DOS COMMAND")) << s.screen();
    // The command line is short: the folder named from the database's own.
    s.type("torvela-db sync TORVELA.MDF ../" + trip.vdir().filename().string());
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for("Press <enter> to return")) << s.screen();
    const std::string said = s.screen();
    // The counts add up from what is pending: record 4 changes from its server card, cards are
    // written for the changed record 1 and the new record 46, and the card of the deleted record 2
    // is removed.
    EXPECT_TRUE(has(said, "sync: 1 record changed, 2 cards written, 1 card removed")) << said;
    EXPECT_TRUE(has(said, "record 4 (Dunmore, Patrick) rewritten from its changed card")) << said;
    EXPECT_FALSE(has(said, "in use")) << said;
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for("<A> Welcome to TORVELA")) << s.screen();
    // Record 4's phone as the server changed it.
    s.keys("F3");
    ASSERT_TRUE(s.wait_for("Abernethy, Moira")) << s.screen();
    // Three steps lead from record 1 to record 4 although records 2 and 3 are deleted by now, so
    // deleted records still count as steps.
    s.keys("Down Down Down");
    ASSERT_TRUE(s.wait_for("Dunmore, Patrick")) << s.screen();
    EXPECT_TRUE(s.wait_for("Phone:       01632 960 999")) << s.screen();
    s.keys("Escape");
    ASSERT_TRUE(s.wait_for("<A> Welcome to TORVELA")) << s.screen();
}

// The program changes records; a sync from outside meanwhile is refused and writes nothing,
// the one from inside runs.
void change_in_the_program(const RoundTrip& trip)
{
    testing::TmuxSession s;
    // Starting in the database's folder lets the later F8 command name its files relatively, and
    // the extended PATH lets it find torvela-db.
    ASSERT_TRUE(s.start("cd " + shell_quoted(trip.menu().parent_path().string()) +
                        " && PATH=" + shell_quoted(std::string(TORVELA_BINARY_DIR)) + ":$PATH " +
                        shell_quoted(TORVELA_PROGRAM)));
    ASSERT_TRUE(s.wait_for("Read the welcome page first? (Y/N)")) << s.screen();
    s.keys("n");
    ASSERT_TRUE(s.wait_for("<A> Welcome to TORVELA")) << s.screen();
    change_records(s);

    const fs::path state = trip.menu().parent_path() / "TORVELA.SYN";
    const std::string state_before = testing::read_host_file(state);
    // The program is still open at this point and holds the database, which is what the refusal
    // depends on. Comparing the state file before and after shows that the refused run did not
    // touch it.
    const std::string outside = trip.run("torvela-db sync " + shell_quoted(trip.menu().string()) +
                                         " " + shell_quoted(trip.vdir().string()));
    EXPECT_TRUE(has(outside, "is in use by another program")) << outside;
    EXPECT_TRUE(has(outside, "exit 1")) << outside;
    EXPECT_EQ(state_before, testing::read_host_file(state));

    sync_from_the_program(s, trip);
    s.keys("q");
    ASSERT_TRUE(s.wait_for("Quit TORVELA? (Y/N)")) << s.screen();
    s.keys("y");
    EXPECT_EQ(0, s.exit_status());
}

// The numbered stages build on each other and cannot be reordered: the demo fills records 1 to 44,
// the card from the server becomes 45, the one typed in the program 46 and the conflict copy 47.
TEST(CardDavEndToEnd, TheAddressBookMakesTheRoundTripThroughARealServer)
{
    TORVELA_REQUIRE_TMUX();
    for (const char* program : {"radicale", "vdirsyncer", "khard", "curl"}) {
        if (!installed(program)) {
            GTEST_SKIP() << program << " is not installed (.ci/install-deps --tests installs it)";
        }
    }
    RoundTrip trip;
    ASSERT_TRUE(trip.configured()) << "docs/contacts-sync.md has no ini or sh block";
    ASSERT_TRUE(trip.server().answers()) << "Radicale did not start";
    // The comparison is with the whole output, so the command must succeed and print nothing.
    ASSERT_EQ("exit 0\n", trip.run("torvela-db demo db"));
    // vdirsyncer refuses to sync a pair before it has been discovered. Once is enough, since the
    // result is kept in the status folder.
    ASSERT_TRUE(has(trip.run("vdirsyncer discover torvela_contacts"), "exit 0"));

    // 1. The demo's contacts reach the server, each with its fields.
    std::string out = trip.both_syncs();
    ASSERT_TRUE(has(out, "sync: 44 cards written")) << out;
    ASSERT_TRUE(has(out, "exit 0")) << out;
    auto cards = trip.server().cards();
    ASSERT_EQ(44u, cards.size());
    const std::string moira = cards.at(trip.server().card_with("FN:Abernethy\\, Moira"));
    EXPECT_EQ("01632 960 214", property(moira, "TEL")) << moira;
    EXPECT_EQ("moira@abernethy.example", property(moira, "EMAIL")) << moira;
    // The empty parts are post office box, extended address, region and country, in the fixed
    // order of the vCard ADR property.
    EXPECT_EQ(";;4 Kiln Yard;Porthaven;;PV1 2KY;", property(moira, "ADR")) << moira;
    EXPECT_EQ("Abernethy Ceramics", property(moira, "ORG")) << moira;
    EXPECT_EQ("Abernethy;Moira;;;", property(moira, "N")) << moira;
    EXPECT_EQ("3.0", property(moira, "VERSION")) << moira;
    for (const auto& [name, card] : cards) {
        EXPECT_FALSE(property(card, "FN").empty()) << name << "\n" << card;
        EXPECT_FALSE(property(card, "TEL").empty()) << name << "\n" << card;
        EXPECT_EQ(name, property(card, "UID") + ".vcf") << card;
    }

    // 2. On the server: a card changed, one added, one deleted.
    const std::string luc_file = trip.server().card_with("FN:Baptiste\\, Luc");
    std::string luc = cards.at(luc_file);
    replace_all(luc, "+33 555 012 345", "+33 555 999 000");
    EXPECT_TRUE(succeeded(trip.server().http("PUT", luc_file, luc)));
    // The card carries a picture that the dump of record 45 is not asked about; the third stage
    // checks that it is still on the server after more syncs.
    EXPECT_TRUE(succeeded(
        trip.server().http("PUT", "phone-new.vcf",
                           "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:phone-new\r\n"
                           "FN:Quill\\, Ada\r\nN:Quill;Ada;;;\r\n"
                           "TEL;TYPE=cell:07700 900 123\r\n"
                           "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD/2Q==\r\n"
                           "END:VCARD\r\n")));
    const std::string ines_file = trip.server().card_with("FN:Castellano\\, Ines");
    EXPECT_TRUE(succeeded(trip.server().http("DELETE", ines_file, "")));
    out = trip.both_syncs();
    EXPECT_TRUE(has(out, "record 2 (Baptiste, Luc) rewritten from its changed card")) << out;
    EXPECT_TRUE(has(out, "record 3 (Castellano, Ines) deleted")) << out;
    EXPECT_TRUE(has(out, "record 45 added from card")) << out;
    EXPECT_TRUE(has(out, "exit 0")) << out;
    EXPECT_TRUE(has(trip.record(2), "field6 = +33 555 999 000")) << trip.record(2);
    // A deleted record keeps its number but has no name field any more, and the new card gets 45
    // instead of the freed 3.
    EXPECT_FALSE(has(trip.record(3), "field1")) << trip.record(3);
    // The two lines stand directly under each other because the dump leaves out the empty fields 2
    // to 5.
    EXPECT_TRUE(has(trip.record(45), "field1 = Quill, Ada\nfield6 = 07700 900 123"))
        << trip.record(45);

    // 3. In the program: record 1 changed, record 2 deleted, record 46 added, and synced from
    // there after vdirsyncer brought a change of record 4 from the server.
    const std::string patrick_file = trip.server().card_with("FN:Dunmore\\, Patrick");
    std::string patrick = trip.server().cards().at(patrick_file);
    replace_all(patrick, "01632 960 118", "01632 960 999");
    EXPECT_TRUE(succeeded(trip.server().http("PUT", patrick_file, patrick)));
    // Only vdirsyncer runs here, not the whole script, so the changed card waits in the vdir and
    // the sync inside the program is the one to find it.
    ASSERT_TRUE(has(trip.run("vdirsyncer sync torvela_contacts"), "exit 0"));
    change_in_the_program(trip);
    // Carries the cards which the program's sync wrote and removed from the vdir on to the server.
    out = trip.run("vdirsyncer sync torvela_contacts");
    EXPECT_TRUE(has(out, "exit 0")) << out;
    EXPECT_TRUE(has(trip.record(4), "field6 = 01632 960 999")) << trip.record(4);
    cards = trip.server().cards();
    // Still 44: Quill came and Castellano went in the second stage, Zeller came and Baptiste went
    // in this one.
    EXPECT_EQ(44u, cards.size());
    EXPECT_EQ("01632 960 777",
              property(cards.at(trip.server().card_with("FN:Abernethy\\, Moira")), "TEL"));
    EXPECT_TRUE(trip.server().card_with("Baptiste").empty());
    EXPECT_EQ("01632 960 808",
              property(cards.at(trip.server().card_with("FN:Zeller\\, Anna")), "TEL"));
    // The card from the phone kept its picture across the record's sync.
    EXPECT_TRUE(has(cards.at(trip.server().card_with("Quill")), "PHOTO"));

    // 4. The same contact changed on both sides: both versions survive.
    const std::string derek_file = trip.server().card_with("FN:Young\\, Derek");
    std::string derek = cards.at(derek_file);
    const std::string derek_phone = property(derek, "TEL");
    replace_all(derek, derek_phone, "07700 900 555");
    // The card changes on the server and the import below changes the record before any sync runs
    // in between. That makes it a conflict and not two changes in turn.
    EXPECT_TRUE(succeeded(trip.server().http("PUT", derek_file, derek)));
    testing::write_host_file(trip.dir().path() / "derek.csv",
                             "Record,Phone\r\n25,01632 960 111\r\n");
    ASSERT_TRUE(has(
        trip.run("torvela-db import --update " + shell_quoted(trip.menu().string()) + " derek.csv"),
        "exit 0"));
    out = trip.both_syncs();
    EXPECT_TRUE(has(out, "conflict: record 25 (Young, Derek) and its card")) << out;
    EXPECT_TRUE(has(out, ", 1 conflict\n")) << out;
    EXPECT_TRUE(has(out, "exit 0")) << out;
    // The record's version keeps number 25, while the card's version becomes a marked record of
    // its own with a note that names the original.
    EXPECT_TRUE(has(trip.record(25), "field6 = 01632 960 111")) << trip.record(25);
    const std::string copy = trip.record(47);
    EXPECT_TRUE(has(copy, "field1 = Young, Derek")) << copy;
    EXPECT_TRUE(has(copy, "field6 = 07700 900 555")) << copy;
    EXPECT_TRUE(has(copy, "mark = yes")) << copy;
    EXPECT_TRUE(has(copy, "line = Sync conflict: the card's version of record 25, ")) << copy;
    cards = trip.server().cards();
    // The original card file now has the record's number, and the other version has a second card,
    // so neither phone number is lost on the server.
    EXPECT_EQ("01632 960 111", property(cards.at(derek_file), "TEL"));
    EXPECT_FALSE(trip.server().card_with("TEL:07700 900 555").empty());

    // Settled: a second run changes nothing on either side.
    out = trip.both_syncs();
    // The exact text shows the script's order: vdirsyncer, then torvela-db, then vdirsyncer again.
    // Any transfer or rewrite would add a line.
    EXPECT_EQ("Syncing torvela_contacts\nsync: nothing to do\nSyncing torvela_contacts\nexit 0\n",
              out);
    EXPECT_EQ(cards, trip.server().cards());

    // 5. khard reads the vdir: names and numbers as the records hold them.
    const std::string listed = trip.run("khard -c khard.conf phone");
    // khard puts the given name first, so the record "Abernethy, Moira" is listed as "Moira
    // Abernethy". Derek appears with the number of record 25.
    for (const char* line : {"Moira Abernethy", "01632 960 777", "Ada Quill", "07700 900 123",
                             "Anna Zeller", "01632 960 808", "Derek Young", "01632 960 111"}) {
        EXPECT_TRUE(has(listed, line)) << line << "\n" << listed;
    }
    // Record 2 was deleted in the program, and its card must be gone from the vdir as well as from
    // the server.
    EXPECT_FALSE(has(listed, "Luc Baptiste")) << listed;
    EXPECT_TRUE(has(listed, "exit 0")) << listed;
}

}  // namespace
}  // namespace torvela
