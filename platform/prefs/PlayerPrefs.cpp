#include "platform/prefs/PlayerPrefs.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

namespace fs = std::filesystem;

namespace xh {

namespace {

// Stamped into the file header so our stores can be told apart from other SQLite files.
constexpr int kApplicationId = 0x58484E47;  // "XHNG"
constexpr int kLayoutVersion = 1;

// Values are kept in an untyped column, so SQLite stores each one as the INTEGER or TEXT it was
// bound as and hands back that same type; the type is how getInt and getString tell them apart.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

[[noreturn]] void refuse(const std::string& path, const std::string& why) {
    throw PrefsError("preferences file " + quoted(path) + " is not a usable preference store: " + why);
}

// Binds with an explicit byte length, so embedded NULs survive and oversized text is refused
// (SQLITE_TOOBIG) rather than cut short.
int bindText(sqlite3_stmt* st, int index, const std::string& s) {
    return sqlite3_bind_text64(st, index, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// Clears a cached statement when the call that used it returns, however it returns.
struct ResetOnExit {
    sqlite3_stmt* st;
    ~ResetOnExit() {
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
};

// Runs a query giving one number, for the checks below; false when it could not run.
bool queryInt(sqlite3* db, const char* sql, int& out) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return false;
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> st(raw, sqlite3_finalize);
    if (sqlite3_step(raw) != SQLITE_ROW) return false;
    out = sqlite3_column_int(raw, 0);
    return true;
}

// SQLite reads a one-byte file as an empty database and would write a new one over it, so any
// non-empty file must start with the SQLite signature before the library is let near it.
void checkSignature(const std::string& path) {
    static constexpr char kSignature[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                            'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    std::error_code ec;
    if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) == 0 || ec) return;
    std::ifstream in(path, std::ios::binary);
    if (!in) return;  // unreadable: SQLite's open reports it
    char head[sizeof kSignature] = {};
    in.read(head, sizeof head);
    if (in.gcount() != sizeof head || std::memcmp(head, kSignature, sizeof head) != 0)
        refuse(path, "file is not a database");
}

enum class Found { Fresh, Ours };

// Looks the file over without writing anything. A file with no tables at all (including a new or
// zero-length one) is taken as a fresh store; anything else must carry our stamp and table.
Found inspect(sqlite3* db, const std::string& path) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &raw, nullptr) != SQLITE_OK)
        refuse(path, sqlite3_errmsg(db));
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> check(raw, sqlite3_finalize);
    if (sqlite3_step(raw) != SQLITE_ROW) refuse(path, sqlite3_errmsg(db));
    const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
    if (verdict == nullptr || std::string(verdict) != "ok")
        refuse(path, "the database is damaged (" + std::string(verdict ? verdict : "no result") + ")");
    check.reset();

    int objects = 0, appId = 0, version = 0;
    if (!queryInt(db, "SELECT count(*) FROM sqlite_master", objects) || !queryInt(db, "PRAGMA application_id", appId) ||
        !queryInt(db, "PRAGMA user_version", version))
        refuse(path, sqlite3_errmsg(db));
    if (objects == 0 && appId == 0 && version == 0) return Found::Fresh;
    if (appId != kApplicationId) refuse(path, "it is a database belonging to another program");
    if (version != kLayoutVersion) refuse(path, "unknown layout version " + std::to_string(version));
    // A stamped file whose table is missing or reshaped fails when the statements are prepared,
    // which still comes before anything is written.
    return Found::Ours;
}

void exec(sqlite3* db, const std::string& path, const char* sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
        std::string why = msg ? msg : sqlite3_errmsg(db);
        sqlite3_free(msg);
        throw PrefsError("cannot set up preferences file " + quoted(path) + ": " + why);
    }
}

}  // namespace

void PlayerPrefs::DbClose::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}
void PlayerPrefs::StmtFinalize::operator()(sqlite3_stmt* st) const {
    sqlite3_finalize(st);
}

std::unique_ptr<PlayerPrefs> PlayerPrefs::open(const std::string& path) {
    if (path.empty()) throw PrefsError("no path given for the preferences file");

    const bool inMemory = path == ":memory:";
    std::error_code ec;
    const bool exists = !inMemory && fs::exists(fs::path(path), ec);
    // A log left beside the file may hold pages not yet folded into it; see the close below.
    const bool hadLog = !inMemory && fs::exists(fs::path(path + "-wal"), ec);

    int flags = SQLITE_OPEN_READWRITE;
    if (exists) {
        checkSignature(path);
    } else {
        flags |= SQLITE_OPEN_CREATE;
        const fs::path parent = fs::path(path).parent_path();
        if (!inMemory && !parent.empty()) {
            fs::create_directories(parent, ec);
            if (ec)
                throw PrefsError("cannot create the folder for preferences file " + quoted(path) + ": " + ec.message());
        }
    }

    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK) {
        const std::string why = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        throw PrefsError("cannot open preferences file " + quoted(path) + ": " + why);
    }
    // SQLite quietly falls back to read-only when it may not write; every set would then fail.
    if (sqlite3_db_readonly(raw, "main") == 1)
        throw PrefsError("cannot open preferences file " + quoted(path) + ": it is read-only");
    sqlite3_busy_timeout(raw, 2000);

    Found found;
    try {
        found = inspect(raw, path);
    } catch (const PrefsError&) {
        // Closing the last connection would copy a leftover log into the file we are refusing.
        if (hadLog) sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        throw;
    }

    if (found == Found::Fresh) {
        exec(raw, path,
             ("BEGIN IMMEDIATE; PRAGMA application_id = " + std::to_string(kApplicationId) +
              "; PRAGMA user_version = " + std::to_string(kLayoutVersion) + "; " + kCreateTable + "; COMMIT")
                 .c_str());
    }
    std::unique_ptr<PlayerPrefs> prefs(new PlayerPrefs(path, std::move(db)));
    // With the log and FULL sync each autocommitted set is durable once it returns.
    exec(raw, path, "PRAGMA journal_mode = WAL");
    exec(raw, path, "PRAGMA synchronous = FULL");
    return prefs;
}

PlayerPrefs::PlayerPrefs(std::string path, Db db) : path_(std::move(path)), db_(std::move(db)) {
    auto prepare = [this](const char* sql) {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK)
            fail("preparing");
        return Stmt(raw);
    };
    get_ = prepare("SELECT value FROM prefs WHERE key = ?1");
    set_ = prepare(
        "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
        "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
}

PlayerPrefs::~PlayerPrefs() = default;

std::string PlayerPrefs::defaultPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && fs::path(xdg).is_absolute()) return (fs::path(xdg) / "xuanheng" / "profile.db").string();
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0')
        throw PrefsError("cannot place the preferences file: neither XDG_DATA_HOME nor HOME is set");
    return (fs::path(home) / ".local" / "share" / "xuanheng" / "profile.db").string();
}

void PlayerPrefs::fail(const std::string& doing) const {
    throw PrefsError(doing + " preferences file " + quoted(path_) + " failed: " + sqlite3_errmsg(db_.get()));
}

bool PlayerPrefs::find(const std::string& key) const {
    sqlite3_stmt* st = get_.get();
    if (bindText(st, 1, key) != SQLITE_OK) fail("reading");
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) fail("reading");
    return false;
}

int PlayerPrefs::getInt(const std::string& key, int def) const {
    ResetOnExit guard{get_.get()};
    if (!find(key) || sqlite3_column_type(get_.get(), 0) != SQLITE_INTEGER) return def;
    const sqlite3_int64 v = sqlite3_column_int64(get_.get(), 0);
    // Only ints are written here, but the file is the player's and could have been edited.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return def;
    return static_cast<int>(v);
}

std::string PlayerPrefs::getString(const std::string& key, const std::string& def) const {
    ResetOnExit guard{get_.get()};
    if (!find(key) || sqlite3_column_type(get_.get(), 0) != SQLITE_TEXT) return def;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(get_.get(), 0));
    if (text == nullptr) fail("reading");  // only when SQLite runs out of memory
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(get_.get(), 0)));
}

bool PlayerPrefs::hasKey(const std::string& key) const {
    ResetOnExit guard{get_.get()};
    return find(key);
}

void PlayerPrefs::setInt(const std::string& key, int v) {
    sqlite3_stmt* st = set_.get();
    ResetOnExit guard{st};
    if (bindText(st, 1, key) != SQLITE_OK || sqlite3_bind_int(st, 2, v) != SQLITE_OK || sqlite3_step(st) != SQLITE_DONE)
        fail("writing");
}

void PlayerPrefs::setString(const std::string& key, const std::string& v) {
    sqlite3_stmt* st = set_.get();
    ResetOnExit guard{st};
    if (bindText(st, 1, key) != SQLITE_OK || bindText(st, 2, v) != SQLITE_OK || sqlite3_step(st) != SQLITE_DONE)
        fail("writing");
}

void PlayerPrefs::save() {
    // Passive: never waits on another reader, and a busy log simply stays for the next time.
    const int rc = sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY) fail("saving");
}

}  // namespace xh
