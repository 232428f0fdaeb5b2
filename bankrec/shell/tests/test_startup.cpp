// Start-up: required arguments, the data folder (trimmed, remembered, made current), the
// shared globals and the record files' names.
#include <gtest/gtest.h>

#include <QDir>

#include "bankrec/shell/startup.h"
#include "corelib/globals.h"
#include "corelib/message_script.h"
#include "corelib/registry.h"
#include "shell_fixture.h"

using namespace corelib;
using namespace storage;
using namespace shell;

namespace {

class StartupTest : public ShellFixture {
  protected:
    // Runs start-up with a scripted message backend and keeps the messages it showed.
    int start(Startup& s) {
        auto backend = std::make_unique<ScriptedMessages>(ScriptedMessages::HaltMode::Throw);
        messages_ = backend.get();
        return s.run(std::move(backend));
    }
    static std::string registryDataPath() {
        Registry r;
        if (!r.openKey("Software\\Kestrelmoor Software\\Bank Reconciliation")) return "<no key>";
        return r.readValue("DataPath").value_or("<no value>");
    }
    static void putRegistryDataPath(const std::string& path) {
        Registry r;
        ASSERT_TRUE(r.createKey("Software\\Kestrelmoor Software\\Bank Reconciliation"));
        ASSERT_TRUE(r.writeValue("DataPath", path));
    }
    ScriptedMessages* messages_ = nullptr;
};

TEST_F(StartupTest, MissingDataPathEndsWith99NamingTheCommandLineWithoutThePassword) {
    putRegistryDataPath(dataDir());
    Startup s("bankrec", {"Division=3", "Password=s3cret", "Server=db"});
    EXPECT_EQ(start(s), 99);
    ASSERT_EQ(messages_->count(), 1u);
    EXPECT_EQ(messages_->messages()[0].text,
              "Missing Division or DataPath arguments in command line: bankrec Division=3 "
              "Password=***** Server=db");
    // Nothing was opened or changed: the registry value stays, the folder is not entered.
    EXPECT_EQ(registryDataPath(), dataDir());
    EXPECT_EQ(QDir::currentPath(), cwd_);
}

TEST_F(StartupTest, MissingOrEmptyDivisionEndsWith99) {
    for (auto args : {std::vector<std::string>{"DataPath=" + dataDir()},
                      std::vector<std::string>{"Division=", "DataPath=" + dataDir()}}) {
        Startup s("bankrec", args);
        EXPECT_EQ(start(s), 99);
        ThisMessageBox.kill();
    }
}

// The division's two digits name the record files: any other division would make files such
// as "-1APbnk.db" or cut a large number to a wrong one.
TEST_F(StartupTest, DivisionOutsideZeroTo99EndsWith99AndTouchesNoFolder) {
    for (const char* division : {"-1", "100", "4294967299", "3x", "abc"}) {
        SCOPED_TRACE(division);
        Startup s("bankrec", {std::string("Division=") + division, "DataPath=" + dataDir()});
        EXPECT_EQ(start(s), 99);
        ASSERT_EQ(messages_->count(), 1u);
        EXPECT_NE(messages_->messages()[0].text.find(
                      "Missing Division or DataPath arguments in command line: "),
                  std::string::npos);
        EXPECT_EQ(QDir::currentPath(), cwd_);
        ThisMessageBox.kill();
    }
    for (const char* division : {"0", "99", " 7 "}) {
        Startup s("bankrec", {std::string("Division=") + division, "DataPath=" + dataDir()});
        EXPECT_EQ(start(s), 0) << division;
        ThisMessageBox.kill();
        QDir::setCurrent(cwd_);
    }
    EXPECT_TRUE(
        QDir(QString::fromStdString(dataDir())).entryList({"-1*", "100*"}, QDir::Files).isEmpty());
}

TEST_F(StartupTest, DataPathWithBlanksIsTrimmedMadeCurrentAndRememberedInLongForm) {
    QDir(QString::fromStdString(rootDir())).mkpath("data/sub");
    const std::string given = "  " + rootDir() + "/data/sub/../sub   ";
    Startup s("bankrec", {"division=7", "DATAPATH=" + given});
    ASSERT_EQ(start(s), 0);
    const std::string canonical =
        QDir(QString::fromStdString(rootDir() + "/data/sub")).canonicalPath().toStdString();
    EXPECT_EQ(QDir::currentPath().toStdString(), canonical);
    EXPECT_EQ(s.dataPath(), canonical);
    EXPECT_EQ(s.params().get("DATAPATH"), canonical);
    EXPECT_EQ(s.dataPathArgument(), given);  // the frame's title shows it as given
    EXPECT_EQ(registryDataPath(), canonical);
    EXPECT_EQ(s.storage().fileName(FileId::APbnk), canonical + "/07APbnk");
    EXPECT_EQ(s.storage().fileName(FileId::SYcfg), canonical + "/07SYcfg");
    EXPECT_EQ(s.storage().fileName(FileId::APbnu), "APbnu");
    EXPECT_EQ(messages_->count(), 0u);
}

TEST_F(StartupTest, BlankDataPathFallsBackToTheRegistryValue) {
    putRegistryDataPath(dataDir());
    Startup s("bankrec", {"Division=3", "DataPath=   "});
    ASSERT_EQ(start(s), 0);
    EXPECT_EQ(s.dataPath(), QDir(QString::fromStdString(dataDir())).canonicalPath().toStdString());
}

TEST_F(StartupTest, UnreachableDataPathBeepsShowsTheErrorAndEnds) {
    const std::string missing = rootDir() + "/nowhere";
    putRegistryDataPath("");
    Startup s("bankrec", {"Division=3", "DataPath=" + missing});
    EXPECT_EQ(start(s), kExitDataPathFailed);
    EXPECT_EQ(messages_->beeps(), 1);
    ASSERT_EQ(messages_->count(), 1u);
    EXPECT_EQ(messages_->messages()[0].caption, "Bank Reconciliation");
    EXPECT_EQ(messages_->messages()[0].text, "Error occured while changing directory to " +
                                                 missing + ", Error(2) No such file or directory");
    EXPECT_EQ(registryDataPath(), "");  // nothing remembered
}

TEST_F(StartupTest, StoreArgumentKeepsTheFilesOnTheServerAndIsRemembered) {
    {
        Startup s("bankrec",
                  {"Division=3", "DataPath=" + dataDir(),
                   "Store=postgresql://db.example:5433/books", "UserID=clerk", "Password=s3cret"});
        ASSERT_EQ(start(s), 0);
        EXPECT_EQ(s.storage().server(), "postgresql://db.example:5433/books");
        EXPECT_EQ(s.storage().user(), "clerk");
        EXPECT_EQ(s.storage().password(), "s3cret");
        EXPECT_EQ(s.storage().fileName(FileId::APbnk), "div03.APbnk");
        EXPECT_EQ(s.storage().fileName(FileId::APbnu), "shared.APbnu");
        ThisMessageBox.kill();
    }
    {  // without the argument the registry's store holds; an empty one goes back to the files
        Startup s("bankrec", {"Division=3", "DataPath=" + dataDir()});
        ASSERT_EQ(start(s), 0);
        EXPECT_EQ(s.storage().server(), "postgresql://db.example:5433/books");
        ThisMessageBox.kill();
    }
    Startup s("bankrec", {"Division=3", "DataPath=" + dataDir(), "Store="});
    ASSERT_EQ(start(s), 0);
    EXPECT_EQ(s.storage().server(), "");
    EXPECT_EQ(s.storage().fileName(FileId::APbnk), s.dataPath() + "/03APbnk");
}

TEST_F(StartupTest, StoreThatIsNoServerAddressEndsWithoutShowingCredentials) {
    for (const std::string store : {"sqlite:/tmp/x", "postgresql://host", "postgresql://host/",
                                    "postgresql://clerk:s3cret@host/books"}) {
        Startup s("bankrec", {"Division=3", "DataPath=" + dataDir(), "Store=" + store});
        EXPECT_EQ(start(s), kExitBadStore) << store;
        ASSERT_EQ(messages_->count(), 1u);
        EXPECT_EQ(messages_->messages()[0].text.find("s3cret"), std::string::npos);
        EXPECT_NE(messages_->messages()[0].text.find("postgresql://HOST[:PORT]/DATABASE"),
                  std::string::npos);
        ThisMessageBox.kill();
    }
    // None of them was remembered: the next start keeps the data folder's files.
    Startup s("bankrec", {"Division=3", "DataPath=" + dataDir()});
    ASSERT_EQ(start(s), 0);
    EXPECT_EQ(s.storage().server(), "");
}

TEST_F(StartupTest, SetsTheSharedGlobalsAndTheTerminal) {
    Registry user;
    ASSERT_TRUE(user.createKey("Software\\Tallyvane\\580"));
    ASSERT_TRUE(user.writeValue("TTY", "31"));
    Startup s("bankrec", {"Division=3", "DataPath=" + dataDir(), "TVUser=12", "UserID=clerk"});
    ASSERT_EQ(start(s), 0);
    EXPECT_EQ(glo_ApplicationName, "Bank Reconciliation");
    EXPECT_EQ(glo_ApplicationVersion, "Version 7.17 build 0003");
    EXPECT_EQ(glo_ApplicationAbbr, "Bankrec.INI");
    EXPECT_FALSE(glo_ApplicationText1.empty());
    EXPECT_FALSE(glo_ApplicationText2.empty());
    EXPECT_NE(glo_MainThread, 0);
    EXPECT_EQ(s.params().TTY, 31);
    EXPECT_EQ(s.params().get("userid"), "12");
    EXPECT_EQ(s.params().get("USERNAME"), "clerk");
    EXPECT_EQ(s.params().get("Division"), "03");
}

TEST_F(StartupTest, FinishWritesTheDataPathBack) {
    Startup s("bankrec", {"Division=3", "DataPath=" + dataDir()});
    ASSERT_EQ(start(s), 0);
    putRegistryDataPath("/elsewhere");
    s.finish();
    EXPECT_EQ(registryDataPath(), s.dataPath());
    EXPECT_FALSE(ThisMessageBox.initialised());
}

}  // namespace
