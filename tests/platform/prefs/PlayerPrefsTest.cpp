// The preference store: values outlive the process, reads never write, foreign or damaged files
// are refused untouched, awkward keys are taken literally, and the default location follows XDG.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <vector>

#include "platform/prefs/PlayerPrefs.h"

using namespace xh;
namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeAll(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Everything under `dir`, name to bytes. The -shm index is left out: it is SQLite's shared
// scratch memory, which any reader may touch, and holds none of the data.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        const std::string name = fs::relative(e.path(), dir).string();
        if (name.ends_with("-shm")) continue;
        out[name] = e.is_directory() ? "<dir>" : readAll(e.path());
    }
    return out;
}

// Another program's SQLite file, written through the library directly.
void makeForeignDb(const fs::path& p, const char* sql, bool leaveLog = false) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    if (leaveLog) {
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // Close as if the program had died: the log stays beside the file, not yet merged into it.
    if (leaveLog) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
}

class PlayerPrefsTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(testing::TempDir()) /
               ("prefs_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
};

TEST_F(PlayerPrefsTest, ValuesSurviveClosingAndReopening) {
    const std::string path = (dir_ / "saves" / "slot1" / "profile.db").string();  // folders made on demand
    {
        auto prefs = PlayerPrefs::open(path);
        EXPECT_EQ(prefs->path(), path);
        prefs->setInt("gold", 10);
        prefs->setInt("gold", 250);  // overwrite, not a second row
        prefs->setInt("debt", -7);
        prefs->setString("name", "林");
        prefs->setString("name", "林小衡");
        prefs->save();
    }
    auto prefs = PlayerPrefs::open(path);
    EXPECT_EQ(prefs->getInt("gold"), 250);
    EXPECT_EQ(prefs->getInt("debt"), -7);
    EXPECT_EQ(prefs->getString("name"), "林小衡");
}

TEST_F(PlayerPrefsTest, EachWriteIsOnDiskWithoutSaveOrClose) {
    const std::string path = (dir_ / "profile.db").string();
    PlayerPrefs::open(path);  // created here so the child only writes
    // The child dies straight after the write: no save(), no destructor, no checkpoint.
    EXPECT_EXIT(
        {
            auto prefs = PlayerPrefs::open(path);
            prefs->setInt("stage", 4);
            prefs->setString("hero", "玄");
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
    auto prefs = PlayerPrefs::open(path);
    EXPECT_EQ(prefs->getInt("stage"), 4);
    EXPECT_EQ(prefs->getString("hero"), "玄");
}

// The writes of a transaction land together at its commit: a child killed before it leaves none
// of them, one left uncommitted (an exception) undoes them, and the commit is durable at once.
TEST_F(PlayerPrefsTest, ATransactionLandsWholeOrNotAtAll) {
    const std::string path = (dir_ / "profile.db").string();
    PlayerPrefs::open(path)->setInt("coins", 100);
    EXPECT_EXIT(
        {
            auto prefs = PlayerPrefs::open(path);
            PlayerPrefs::Transaction tx(*prefs);
            prefs->setInt("coins", 20);
            prefs->setInt("dodge", 6);
            std::_Exit(0);  // killed between the writes and the commit
        },
        testing::ExitedWithCode(0), "");
    {
        auto prefs = PlayerPrefs::open(path);
        EXPECT_EQ(prefs->getInt("coins"), 100);
        EXPECT_FALSE(prefs->hasKey("dodge"));
        {
            PlayerPrefs::Transaction tx(*prefs);
            prefs->setInt("coins", 50);
            EXPECT_THROW(PlayerPrefs::Transaction second(*prefs), PrefsError);
        }  // left without commit
        EXPECT_EQ(prefs->getInt("coins"), 100);
    }
    EXPECT_EXIT(
        {
            auto prefs = PlayerPrefs::open(path);
            PlayerPrefs::Transaction tx(*prefs);
            prefs->setInt("coins", 20);
            prefs->setInt("dodge", 6);
            tx.commit();
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
    auto prefs = PlayerPrefs::open(path);
    EXPECT_EQ(prefs->getInt("coins"), 20);
    EXPECT_EQ(prefs->getInt("dodge"), 6);
}

// What the file's durability rests on: the write-ahead log, a sync at every commit, and the log
// folded in only past a size, not after every write.
TEST_F(PlayerPrefsTest, TheStoreRunsWithTheLogAndAFullSync) {
    auto prefs = PlayerPrefs::open((dir_ / "profile.db").string());
    EXPECT_EQ(prefs->pragma("journal_mode"), "wal");
    EXPECT_EQ(prefs->pragma("synchronous"), "2");  // FULL
    EXPECT_EQ(prefs->pragma("wal_autocheckpoint"), "1000");
    prefs->setInt("k", 1);
    EXPECT_TRUE(fs::exists(dir_ / "profile.db-wal"));
    prefs.reset();
    // Closing folds the log in and removes it.
    EXPECT_FALSE(fs::exists(dir_ / "profile.db-wal"));
    EXPECT_FALSE(fs::exists(dir_ / "profile.db-shm"));
}

TEST_F(PlayerPrefsTest, AbsentKeysGiveDefaultsAndReadingWritesNothing) {
    const fs::path path = dir_ / "profile.db";
    PlayerPrefs::open(path.string())->setInt("present", 1);
    const auto before = snapshot(dir_);
    {
        auto prefs = PlayerPrefs::open(path.string());
        EXPECT_FALSE(prefs->hasKey("missing"));
        EXPECT_EQ(prefs->getInt("missing"), 0);
        EXPECT_EQ(prefs->getInt("missing", 42), 42);
        EXPECT_EQ(prefs->getString("missing"), "");
        EXPECT_EQ(prefs->getString("missing", "fallback"), "fallback");
        EXPECT_FALSE(prefs->hasKey("missing"));  // asking did not create it
        EXPECT_EQ(prefs->getInt("present", 9), 1);
    }
    EXPECT_EQ(snapshot(dir_), before);
}

// A new store is built aside and linked into place whole: the file is never empty, and a
// build cut short (its leftover beside the path) does not stop the next start.
TEST_F(PlayerPrefsTest, ANewStoreIsNeverAnEmptyFile) {
    const fs::path path = dir_ / "profile.db";
    writeAll(dir_ / "profile.db.new", "half-built");
    {
        auto prefs = PlayerPrefs::open(path.string());
        EXPECT_GT(fs::file_size(path), 0u);
        EXPECT_FALSE(fs::exists(dir_ / "profile.db.new"));
        prefs->setInt("k", 3);
    }
    EXPECT_EQ(PlayerPrefs::open(path.string())->getInt("k"), 3);
}

// The store runs in a child without root's powers, so file modes count as they do for players.
std::string openAsPlayer(const std::string& path) {
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        std::string message = "(opened)";
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) message = "cannot drop root";
        try {
            if (message == "(opened)") PlayerPrefs::open(path)->setInt("k", 1);
        } catch (const PrefsError& e) {
            message = e.what();
        }
        if (write(fds[1], message.data(), message.size()) < 0) std::_Exit(2);
        std::_Exit(0);
    }
    close(fds[1]);
    std::string out;
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    waitpid(child, nullptr, 0);
    return out;
}

// Each way a store can be unusable says which, names the file, and leaves everything as it was.
TEST_F(PlayerPrefsTest, TheCauseOfAnUnusableStoreIsNamed) {
    using perms = fs::perms;
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path& dir)> make;
        const char* cause;
    };
    const auto store = [](const fs::path& d) {
        PlayerPrefs::open((d / "profile.db").string())->setInt("k", 7);
        return d / "profile.db";
    };
    const std::vector<Case> cases = {
        {"an empty file",
         [](const fs::path& d) {
             writeAll(d / "profile.db", "");
             return d / "profile.db";
         },
         "is not a usable preference store: the file is empty (0 bytes)"},
        {"a read-only file",
         [&](const fs::path& d) {
             fs::path p = store(d);
             fs::permissions(p, perms::owner_read | perms::group_read | perms::others_read);
             return p;
         },
         ": the file is read-only"},
        {"a store in a read-only folder",
         [&](const fs::path& d) {
             fs::path p = store(d);
             fs::permissions(p, perms::all);
             fs::permissions(d, perms::all & ~(perms::group_write | perms::others_write | perms::owner_write));
             return p;
         },
         " is read-only, and the game keeps its write-ahead log beside the file"},
        {"a new store in a read-only folder",
         [](const fs::path& d) {
             fs::permissions(d, perms::all & ~(perms::group_write | perms::others_write | perms::owner_write));
             return d / "profile.db";
         },
         "cannot create preferences file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path caseDir = dir_ / std::to_string(&c - cases.data());
        fs::create_directory(caseDir);
        fs::permissions(dir_, perms::all);
        fs::permissions(caseDir, perms::all);
        const std::string path = c.make(caseDir).string();
        const auto before = snapshot(caseDir);
        const std::string message = openAsPlayer(path);
        EXPECT_NE(message.find(path), std::string::npos) << message;
        EXPECT_NE(message.find(c.cause), std::string::npos) << message;
        EXPECT_EQ(snapshot(caseDir), before);
        fs::permissions(caseDir, perms::all);
    }
}

TEST_F(PlayerPrefsTest, ASecondGameOnTheSameStoreIsRefusedWhileTheFirstRuns) {
    const std::string path = (dir_ / "profile.db").string();
    {
        auto first = PlayerPrefs::open(path);
        first->setInt("k", 1);
        std::string message;
        try {
            PlayerPrefs::open(path);
        } catch (const PrefsError& e) {
            message = e.what();
            EXPECT_EQ(e.cause(), PrefsCause::InUse);
        }
        EXPECT_NE(message.find(path), std::string::npos) << message;
        EXPECT_NE(message.find("another running game is using it"), std::string::npos) << message;
        // Another process meets the same lock.
        EXPECT_EXIT(
            {
                try {
                    PlayerPrefs::open(path);
                } catch (const PrefsError& e) {
                    std::_Exit(e.cause() == PrefsCause::InUse ? 3 : 4);
                }
                std::_Exit(0);
            },
            testing::ExitedWithCode(3), "");
        first->setInt("k", 2);
    }
    EXPECT_EQ(PlayerPrefs::open(path)->getInt("k"), 2);  // free again once the first has closed
}

// A full disk, played by capping the file's size: the write fails naming the cause, the store
// stays usable and takes writes again once there is room.
TEST_F(PlayerPrefsTest, AFullDiskFailsTheWriteAndNamesTheCause) {
    auto prefs = PlayerPrefs::open((dir_ / "profile.db").string());
    prefs->setInt("before", 1);
    prefs->limitPages(1);
    std::optional<PrefsError> error;
    try {
        prefs->setString("big", std::string(size_t{64} * 1024, 'x'));
    } catch (const PrefsError& e) {
        error = e;
    }
    ASSERT_TRUE(error);
    EXPECT_EQ(error->cause(), PrefsCause::DiskFull);
    EXPECT_NE(std::string(error->what()).find("the disk is full"), std::string::npos) << error->what();
    EXPECT_FALSE(prefs->hasKey("big"));
    EXPECT_EQ(prefs->getInt("before"), 1);
    prefs->limitPages(0);
    prefs->setString("big", std::string(size_t{64} * 1024, 'x'));
    EXPECT_TRUE(prefs->hasKey("big"));
}

// Each value keeps its kind; asking for the other kind gives the default.
TEST(PlayerPrefsTypes, ReadingTheOtherKindGivesTheDefault) {
    auto prefs = PlayerPrefs::open(":memory:");
    prefs->setInt("asInt", 12);
    prefs->setString("asText", "12");
    prefs->setString("empty", "");

    EXPECT_EQ(prefs->getInt("asInt", -1), 12);
    EXPECT_EQ(prefs->getString("asInt", "def"), "def");
    EXPECT_EQ(prefs->getString("asText", "def"), "12");
    EXPECT_EQ(prefs->getInt("asText", -1), -1);
    EXPECT_EQ(prefs->getString("empty", "def"), "");  // an empty string is a value, not absence
    EXPECT_EQ(prefs->getInt("empty", -1), -1);
    for (const char* key : {"asInt", "asText", "empty"}) EXPECT_TRUE(prefs->hasKey(key)) << key;

    prefs->setString("asInt", "now text");  // a set replaces the value and its kind
    EXPECT_EQ(prefs->getInt("asInt", -1), -1);
    EXPECT_EQ(prefs->getString("asInt"), "now text");

    prefs->setInt("limits", std::numeric_limits<int>::min());
    EXPECT_EQ(prefs->getInt("limits"), std::numeric_limits<int>::min());
    prefs->setInt("limits", std::numeric_limits<int>::max());
    EXPECT_EQ(prefs->getInt("limits"), std::numeric_limits<int>::max());
}

// A value stored by something else (a database editor, an older game) read as an int: numbers
// of any type and size come back as the number, anything else as unreadable; reading changes
// nothing in the file.
TEST_F(PlayerPrefsTest, ReadIntTellsWhatAnEditedValueHolds) {
    using As = PlayerPrefs::IntRead::As;
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min(), kMax = std::numeric_limits<int64_t>::max();
    struct Case {
        const char* sql;  // the stored value as an SQL literal
        As as;
        int64_t value;
        const char* stored;
    };
    const Case cases[] = {
        {"4321", As::Int, 4321, "INTEGER 4321"},
        {"2147483648", As::Int, 2147483648LL, "INTEGER 2147483648"},
        {"-9223372036854775808", As::Int, kMin, "INTEGER -9223372036854775808"},
        {"12.9", As::Real, 12, "REAL 12.9"},
        {"-12.9", As::Real, -12, "REAL -12.9"},
        {"1e300", As::Real, kMax, "REAL 1e+300"},
        {"-1e300", As::Real, kMin, "REAL -1e+300"},
        {"'4321'", As::Text, 4321, "TEXT '4321'"},
        {"'-17'", As::Text, -17, "TEXT '-17'"},
        {"'+17'", As::Text, 17, "TEXT '+17'"},
        {"'99999999999999999999'", As::Text, kMax, "TEXT '99999999999999999999'"},
        {"'-99999999999999999999'", As::Text, kMin, "TEXT '-99999999999999999999'"},
        {"' 12'", As::Unreadable, 0, "TEXT ' 12'"},
        {"'12.5'", As::Unreadable, 0, "TEXT '12.5'"},
        {"'1,5'", As::Unreadable, 0, "TEXT '1,5'"},
        {"''", As::Unreadable, 0, "TEXT ''"},
        {"'-'", As::Unreadable, 0, "TEXT '-'"},
        {"'a' || char(10) || 'b'", As::Unreadable, 0, "TEXT 'a\\x0ab'"},
        {"NULL", As::Unreadable, 0, "NULL"},
        {"x'0102ff'", As::Unreadable, 0, "BLOB of 3 bytes"},
    };
    const fs::path path = dir_ / "profile.db";
    PlayerPrefs::open(path.string());
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        for (size_t i = 0; i < std::size(cases); ++i) {
            const std::string sql =
                "INSERT INTO prefs VALUES ('k" + std::to_string(i) + "', " + std::string(cases[i].sql) + ")";
            EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        }
        sqlite3_close(db);
    }
    {
        auto prefs = PlayerPrefs::open(path.string());
        for (size_t i = 0; i < std::size(cases); ++i) {
            const auto r = prefs->readInt("k" + std::to_string(i));
            EXPECT_EQ(r.as, cases[i].as) << cases[i].sql;
            EXPECT_EQ(r.value, cases[i].value) << cases[i].sql;
            EXPECT_EQ(r.stored, cases[i].stored) << cases[i].sql;
        }
        EXPECT_EQ(prefs->readInt("absent").as, As::Absent);
        const std::string longText(100, 'x');
        prefs->setString("long", longText);
        EXPECT_EQ(prefs->readInt("long").stored, "TEXT '" + std::string(40, 'x') + "' (100 bytes)");
        prefs->setString("long", std::string(39, 'x') + "林");  // cut after the character, not inside it
        EXPECT_EQ(prefs->readInt("long").stored, "TEXT '" + std::string(39, 'x') + "林'");
        prefs->setString("long", std::string(39, 'x') + "林x");
        EXPECT_EQ(prefs->readInt("long").stored, "TEXT '" + std::string(39, 'x') + "林' (43 bytes)");
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Each stored value is still there as it was.
        const std::string sql =
            "SELECT value IS " + std::string(cases[i].sql) + " FROM prefs WHERE key = 'k" + std::to_string(i) + "'";
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW) << sql;
        EXPECT_EQ(sqlite3_column_int(st, 0), 1) << sql;
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
}

// Keys and values go to SQLite as bound bytes: quotes, wildcards, case and NULs are all literal.
TEST_F(PlayerPrefsTest, AwkwardKeysAndValuesRoundTripAndStayDistinct) {
    using namespace std::string_literals;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"gold", "lower"},
        {"Gold", "capital"},
        {"GOLD", "upper"},
        {"it's", "single quote"},
        {"say \"hi\"", "double quotes"},
        {"x'); DROP TABLE prefs; --", "injection"},
        {"%", "percent"},
        {"_", "underscore"},
        {"", "empty key"},
        {"a\0b"s, "nul inside key"},
        {"a", "prefix of the nul key"},
        {"学院/进度", "unicode"},
        {"nul value", "left\0right"s},
        {"long value", std::string(100000, 'z')},
    };
    const std::string path = (dir_ / "profile.db").string();
    {
        auto prefs = PlayerPrefs::open(path);
        for (const auto& [key, value] : cases) prefs->setString(key, value);
    }
    auto prefs = PlayerPrefs::open(path);
    for (const auto& [key, value] : cases) EXPECT_EQ(prefs->getString(key, "<absent>"), value) << key;
    EXPECT_FALSE(prefs->hasKey("gOLD"));
    EXPECT_FALSE(prefs->hasKey("g%"));
}

// Files that are not our store must be refused with the path in the message, and left exactly
// as they were: same bytes, and nothing new beside them.
TEST_F(PlayerPrefsTest, RefusesWhatIsNotAStoreAndLeavesItUntouched) {
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path& dir)> make;  // lays out the files, returns what to open
    };
    const std::vector<Case> cases = {
        {"random bytes",
         [](const fs::path& d) {
             std::mt19937 rng(7);
             std::string bytes(8192, '\0');
             for (char& c : bytes) c = static_cast<char>(rng());
             writeAll(d / "profile.db", bytes);
             return d / "profile.db";
         }},
        {"a text file",
         [](const fs::path& d) {
             writeAll(d / "profile.db", "[audio]\nvolume=80\n[video]\nfullscreen=1\n");
             return d / "profile.db";
         }},
        {"a single byte",  // SQLite on its own takes this for an empty database
         [](const fs::path& d) {
             writeAll(d / "profile.db", "x");
             return d / "profile.db";
         }},
        {"another program's database",
         [](const fs::path& d) {
             makeForeignDb(d / "profile.db",
                           "CREATE TABLE scores(name TEXT, points INT); "
                           "INSERT INTO scores VALUES('ana', 9);");
             return d / "profile.db";
         }},
        {"another program's table that happens to be called prefs",
         [](const fs::path& d) {
             makeForeignDb(d / "profile.db",
                           "CREATE TABLE prefs(key TEXT PRIMARY KEY, value); "
                           "INSERT INTO prefs VALUES('theme', 'dark');");
             return d / "profile.db";
         }},
        {"another program's database with its log not yet merged",
         [](const fs::path& d) {
             makeForeignDb(d / "profile.db",
                           "CREATE TABLE scores(name TEXT, points INT); INSERT INTO scores VALUES('ana', 9);",
                           /*leaveLog=*/true);
             return d / "profile.db";
         }},
        {"one of our stores, damaged",
         [](const fs::path& d) {
             {
                 auto prefs = PlayerPrefs::open((d / "profile.db").string());
                 for (int i = 0; i < 200; ++i) prefs->setInt("key" + std::to_string(i), i);
             }
             std::string bytes = readAll(d / "profile.db");
             for (std::size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = '\x5A';  // past the header page
             writeAll(d / "profile.db", bytes);
             return d / "profile.db";
         }},
        {"a directory",
         [](const fs::path& d) {
             fs::create_directory(d / "profile.db");
             return d / "profile.db";
         }},
        {"a file where its folder should be",
         [](const fs::path& d) {
             writeAll(d / "saves", "not a folder");
             return d / "saves" / "profile.db";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path caseDir = dir_ / std::to_string(&c - cases.data());
        fs::create_directory(caseDir);
        const std::string path = c.make(caseDir).string();
        const auto before = snapshot(caseDir);

        std::optional<std::string> message;
        try {
            PlayerPrefs::open(path);
        } catch (const PrefsError& e) {
            message = e.what();
        }
        ASSERT_TRUE(message.has_value()) << "opened without complaint";
        EXPECT_NE(message->find(path), std::string::npos) << *message;
        EXPECT_EQ(snapshot(caseDir), before);
    }
}

// Sets and clears environment variables for one test and puts them back afterwards.
class EnvGuard {
public:
    explicit EnvGuard(std::initializer_list<const char*> names) {
        for (const char* n : names) {
            const char* v = std::getenv(n);
            saved_.emplace_back(n, v ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    ~EnvGuard() {
        for (const auto& [n, v] : saved_) v ? setenv(n.c_str(), v->c_str(), 1) : unsetenv(n.c_str());
    }
    static void set(const char* name, const char* value) { value ? setenv(name, value, 1) : unsetenv(name); }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(PlayerPrefsDefaultPath, FollowsXdgDataHomeThenHome) {
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/data/me", "/home/me", "/data/me/xuanheng/profile.db"},
        {"/data/me/", "/home/me", "/data/me/xuanheng/profile.db"},
        {"relative/dir", "/home/me", "/home/me/.local/share/xuanheng/profile.db"},  // must be absolute
        {"", "/home/me", "/home/me/.local/share/xuanheng/profile.db"},
        {nullptr, "/home/me", "/home/me/.local/share/xuanheng/profile.db"},
        {"/data/me", nullptr, "/data/me/xuanheng/profile.db"},
    };
    EnvGuard guard{"XDG_DATA_HOME", "HOME"};
    for (const auto& c : cases) {
        EnvGuard::set("XDG_DATA_HOME", c.xdg);
        EnvGuard::set("HOME", c.home);
        EXPECT_EQ(PlayerPrefs::defaultPath("xuanheng"), c.expected)
            << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "<unset>") << " HOME=" << (c.home ? c.home : "<unset>");
    }

    EnvGuard::set("XDG_DATA_HOME", nullptr);
    EnvGuard::set("HOME", nullptr);
    EXPECT_THROW(PlayerPrefs::defaultPath("xuanheng"), PrefsError);  // no home at all: no guessing a place
}

}  // namespace
