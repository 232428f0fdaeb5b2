// The command-line reader every command is built on, and how a run's messages decide between
// a failure and a refusal.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "cli_session.h"
#include "command.h"
#include "command_line.h"
#include "corelib/message.h"

using namespace cli;
using namespace corelib;

namespace {

const std::vector<CommandDecl>& sample() {
    static const std::vector<CommandDecl> commands{
        {.words = "activity list", .operands = {{"BANK"}}, .json = true},
        {.words = "activity delete", .operands = {{"ID", ValueKind::Number}}, .json = true},
        {.words = "banks set",
         .operands = {{"BANK"}},
         .options = {{"--interest", ValueKind::OnOff, "on|off"},
                     {"--ap-bank", ValueKind::Text, "CODE", "", 0, 0, 10},
                     {"--days", ValueKind::Number, "N", "", 1, 31}}},
        {.words = "check"},
    };
    return commands;
}

std::variant<CommandLine, UsageError> parse(std::vector<std::string> args) {
    return parseCommandLine(args, sample());
}

std::string problem(std::vector<std::string> args) {
    const auto r = parse(std::move(args));
    const UsageError* e = std::get_if<UsageError>(&r);
    return e ? e->message : "<accepted>";
}

TEST(CommandLineReader, StartUpArgumentsCommandOperandsAndOptionsAreSortedOut) {
    const auto r = parse({"division=3", "DataPath=/d", "/debug", "--yes", "banks", "set", "Ops",
                          "--interest", "on", "--ap-bank=OPER", "--wait", "30", "--days", "7"});
    ASSERT_TRUE(std::holds_alternative<CommandLine>(r)) << std::get<UsageError>(r).message;
    const CommandLine& line = std::get<CommandLine>(r);
    EXPECT_EQ(line.startup, (std::vector<std::string>{"division=3", "DataPath=/d", "/debug"}));
    EXPECT_EQ(line.decl->words, "banks set");
    EXPECT_EQ(line.operands, std::vector<std::string>{"Ops"});
    using Given = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(line.options, (Given{{"--interest", "on"}, {"--ap-bank", "OPER"}, {"--days", "7"}}));
    EXPECT_TRUE(line.yes);
    EXPECT_EQ(line.waitSeconds, 30);

    // "--" ends the options: a bank may be called "--x".
    const auto dashed = parse({"Division=3", "activity", "list", "--json", "--", "--x"});
    ASSERT_TRUE(std::holds_alternative<CommandLine>(dashed));
    EXPECT_EQ(std::get<CommandLine>(dashed).operands, std::vector<std::string>{"--x"});
    EXPECT_TRUE(std::get<CommandLine>(dashed).json);
}

TEST(CommandLineReader, NumbersAreWholeAndInRangeNeverCut) {
    EXPECT_EQ(problem({"activity", "delete", "2147483647"}), "<accepted>");
    for (const char* bad : {"99999999999999999999", "4294967297", "0", "-1", "12x", ""}) {
        EXPECT_EQ(
            problem({"activity", "delete", bad}),
            std::string("ID must be a whole number from 1 to 2147483647, not \"") + bad + "\"");
    }
    EXPECT_EQ(problem({"banks", "set", "B", "--days", "32"}),
              "--days takes a whole number from 1 to 31, not \"32\"");
    EXPECT_EQ(problem({"check", "--wait", "-1"}),
              "--wait takes a whole number from 0 to 86400, not \"-1\"");
    EXPECT_EQ(problem({"TVUser=12x", "check"}), "TVUser must be a whole number, not \"12x\"");
}

TEST(CommandLineReader, WrongUsageIsRefusedWithWhatWouldHaveBeenRight) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
        bool namesCommand;  // the usage line shown is the command's own
    } cases[] = {
        {{}, "no command given", false},
        {{"Division=3", "reconcile"}, "unknown command \"reconcile\"", false},
        {{"activity"}, "activity: which one? list, delete", false},
        {{"activity", "remove", "1"},
         "activity: unknown sub-command \"remove\"; one of: list, delete",
         false},
        {{"activity", "list"}, "BANK missing", true},
        {{"activity", "list", "A", "B"}, "unexpected argument \"B\"", true},
        {{"activity", "list", "A", "--bogus"},
         "unknown option --bogus; activity list takes: --yes --wait --json --help",
         true},
        {{"check", "--json"}, "check does not take --json", true},
        {{"banks", "set", "B", "--interest", "maybe"},
         "--interest takes on or off, not \"maybe\"",
         true},
        {{"banks", "set", "B", "--interest"}, "--interest needs on|off", true},
        {{"banks", "set", "B", "--interest", "on", "--interest", "off"},
         "--interest given twice",
         true},
        {{"banks", "set", "B", "--ap-bank", "ABCDEFGHIJK"},
         "--ap-bank takes at most 10 bytes, not \"ABCDEFGHIJK\"",
         true},
        {{"check", "--yes=1"}, "--yes takes no value", true},
        {{"/Verbose", "check"},
         "unknown switch \"/Verbose\"; known: Division= DataPath= Server= UserID= Password= "
         "TVUser= Store= /Debug /Mesdbg",
         false},
    };
    for (const Case& c : cases) {
        const auto r = parse(c.args);
        const UsageError* e = std::get_if<UsageError>(&r);
        ASSERT_NE(e, nullptr) << c.message;
        EXPECT_EQ(e->message, c.message);
        EXPECT_EQ(e->decl != nullptr, c.namesCommand) << c.message;
    }
}

// A misspelt start-up argument would otherwise be ignored and the registry's server used; a
// misspelt Password= must not show the password in the complaint.
TEST(CommandLineReader, UnknownStartUpArgumentsAreRefusedByNameOnly) {
    const std::string message = problem({"Division=3", "Pasword=s3cret", "check"});
    EXPECT_EQ(message.rfind("unknown start-up argument \"Pasword=\"; known: Division= ", 0), 0u)
        << message;
    EXPECT_EQ(message.find("s3cret"), std::string::npos);
    EXPECT_EQ(
        problem({"Sever=sqlite:/x", "check"}).rfind("unknown start-up argument \"Sever=\"", 0), 0u);
}

// Store= is checked before start-up (2) and never repeated back: an address may carry a
// password. An empty one goes back to the data folder's files.
TEST(CommandLineReader, StoreMustBeAServerAddressWithADatabase) {
    for (const char* bad :
         {"Store=sqlite:/tmp/x", "Store=postgresql://host", "store=postgresql://host/",
          "Store=postgresql://clerk:s3cret@host/books",
          "Store=postgresql://host/books?password=s3cret", "Store=postgresql:///books"}) {
        const std::string message = problem({"Division=3", bad, "check"});
        EXPECT_EQ(message.rfind("Store must read postgresql://HOST[:PORT]/DATABASE", 0), 0u)
            << bad << ": " << message;
        EXPECT_EQ(message.find("s3cret"), std::string::npos);
    }
    for (const char* good : {"Store=postgresql://db.example:5433/books",
                             "Store=POSTGRES://db/books", "Store=", "Store= "}) {
        const auto r = parse({"Division=3", good, "check"});
        ASSERT_TRUE(std::holds_alternative<CommandLine>(r)) << good;
        EXPECT_EQ(std::get<CommandLine>(r).startup.back(), good);
    }
}

TEST(CommandLineReader, HelpNeedsNoStartUpArgumentsAndReachesOneCommandOrAll) {
    for (auto args : {std::vector<std::string>{"--help"}, {"activity", "--help"}}) {
        const auto r = parse(args);
        ASSERT_TRUE(std::holds_alternative<CommandLine>(r));
        EXPECT_TRUE(std::get<CommandLine>(r).help);
        EXPECT_EQ(std::get<CommandLine>(r).decl, nullptr);
    }
    const auto one = parse({"activity", "delete", "--help"});
    ASSERT_TRUE(std::holds_alternative<CommandLine>(one));
    EXPECT_EQ(std::get<CommandLine>(one).decl->words, "activity delete");
    const std::string all = helpText(sample());
    for (const char* part : {"activity delete ID [--json]", "banks set BANK [--interest on|off]",
                             "  3   stopped by a question", "  99  Division or DataPath"})
        EXPECT_NE(all.find(part), std::string::npos) << part;
}

RecordedMessage message(int32_t buttons, int32_t answer, const char* iconName = "") {
    RecordedMessage m;
    m.buttons = buttons;
    m.answer = answer;
    m.icon = iconName;
    return m;
}

// A run is "stopped by a question" only when a question asking for a decision was refused
// before anything reported a failure; a failed write asking to try again is a failure.
TEST(RunOutcome, OnlyARefusedDecisionBeforeAnyFailureStopsARun) {
    const RecordedMessage confirm = message(msg::OK | msg::Cancel, msg::Cancel, icon::Question);
    const RecordedMessage confirmed = message(msg::OK | msg::Cancel, msg::OK, icon::Question);
    const RecordedMessage notice = message(msg::OK, msg::OK, icon::Exclamation);
    const RecordedMessage tryAgain =
        message(msg::Yes | msg::No | msg::Cancel, msg::Cancel, icon::Exclamation);
    const RecordedMessage frameRetry = message(msg::Retry | msg::Abort, msg::Abort);
    const RecordedMessage goOn = message(msg::Yes | msg::No, msg::No, icon::Information);

    const std::vector<RecordedMessage> refused{confirm, notice};
    EXPECT_EQ(refusingQuestion(refused), &refused[0]);
    const std::vector<RecordedMessage> laterRefused{confirmed, goOn};
    EXPECT_EQ(refusingQuestion(laterRefused), &laterRefused[1]);
    EXPECT_EQ(refusingQuestion({}), nullptr);
    EXPECT_EQ(refusingQuestion({confirmed, notice, tryAgain}), nullptr);
    EXPECT_EQ(refusingQuestion({frameRetry}), nullptr);
    EXPECT_EQ(refusingQuestion({notice, tryAgain}), nullptr);
    EXPECT_EQ(refusingQuestion({notice, confirm}), nullptr);
    // A decision under the exclamation icon is still a decision.
    const std::vector<RecordedMessage> sure{
        message(msg::Yes | msg::No, msg::No, icon::Exclamation)};
    EXPECT_EQ(refusingQuestion(sure), &sure[0]);
}

}  // namespace
