#include "platform/prefs/PlayerPrefs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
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
    throw PrefsError("preferences file " + quoted(path) + " is not a usable preference store: " + why,
                     PrefsCause::NotAStore);
}

// The cause of a failed SQLite call in words, with the kind callers may act on.
PrefsCause causeOf(int rc, int sysErrno) {
    switch (rc & 0xFF) {
        case SQLITE_FULL:
            return PrefsCause::DiskFull;
        case SQLITE_READONLY:
        case SQLITE_PERM:
            return PrefsCause::ReadOnly;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return PrefsCause::InUse;
        default:
            break;
    }
    if (sysErrno == ENOSPC || sysErrno == EDQUOT) return PrefsCause::DiskFull;
    if (sysErrno == EROFS || sysErrno == EACCES || sysErrno == EPERM) return PrefsCause::ReadOnly;
    return PrefsCause::Other;
}

std::string explain(PrefsCause cause, const std::string& detail) {
    switch (cause) {
        case PrefsCause::DiskFull:
            return "the disk is full (" + detail + ")";
        case PrefsCause::ReadOnly:
            return "the file or its folder is read-only (" + detail + ")";
        case PrefsCause::InUse:
            return "another program holds the file (" + detail + ")";
        default:
            return detail;
    }
}

PrefsCause causeOfErrno(int e) {
    return causeOf(SQLITE_ERROR, e);
}

std::string folderOf(const std::string& path) {
    fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

void fsyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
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

// A stored text for a message: quoted, control bytes as \xNN, long ones cut at a character.
std::string shownText(const std::string& text) {
    constexpr std::size_t kMost = 40;
    std::string out = "'";
    std::size_t i = 0;
    for (; i < text.size() && i < kMost; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
        } else {
            out += static_cast<char>(c);
        }
    }
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) out += text[i++];
    out += "'";
    if (i < text.size()) out += " (" + std::to_string(text.size()) + " bytes)";
    return out;
}

// True when `text` is wholly an integer (an optional sign and decimal digits, nothing around
// them); `out` gets it, saturated at the ends of 64 bits.
bool wholeInteger(const std::string& text, int64_t& out) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) i = 1;
    if (i == text.size()) return false;
    uint64_t magnitude = 0;
    constexpr uint64_t kCap = uint64_t{1} << 63;  // |INT64_MIN|
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        const auto digit = static_cast<uint64_t>(text[i] - '0');
        magnitude = magnitude > (kCap - digit) / 10 ? kCap : magnitude * 10 + digit;
    }
    if (negative)
        out = magnitude == kCap ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(magnitude);
    else
        out = magnitude >= kCap ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(magnitude);
    return true;
}

// A real truncated toward zero, saturated at the ends of 64 bits.
int64_t truncated(double d) {
    constexpr double kEdge = 9223372036854775808.0;  // 2^63
    if (std::isnan(d)) return 0;
    if (d >= kEdge) return std::numeric_limits<int64_t>::max();
    if (d <= -kEdge) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}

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
    if (!fs::is_regular_file(path, ec)) return;  // SQLite's open names what it is
    const auto size = fs::file_size(path, ec);
    // The game builds a new store aside and moves it in whole, so an empty file is never one
    // it made: something else truncated or created it, and it is left for the player to see.
    if (!ec && size == 0) refuse(path, "the file is empty (0 bytes); move it away to start a new profile");
    if (ec) return;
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
    if (const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg); rc != SQLITE_OK) {
        std::string why = msg ? msg : sqlite3_errmsg(db);
        sqlite3_free(msg);
        const PrefsCause cause = causeOf(sqlite3_extended_errcode(db), sqlite3_system_errno(db));
        throw PrefsError("cannot set up preferences file " + quoted(path) + ": " + explain(cause, why), cause);
    }
}

// Builds a new, stamped store beside `path` and links it into place only once it is complete
// and on disk, so a crash part way leaves no file at `path` at all. False when another game
// got there first.
bool createStore(const std::string& path) {
    const std::string aside = path + ".new";
    if (::access(folderOf(path).c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS))
        throw PrefsError("cannot create preferences file " + quoted(path) + ": its folder " + quoted(folderOf(path)) +
                             " is read-only",
                         PrefsCause::ReadOnly);
    ::unlink(aside.c_str());  // a build cut short by a crash
    {
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(aside.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close_v2);
        if (rc != SQLITE_OK) {
            const int e = raw ? sqlite3_system_errno(raw) : 0;
            const PrefsCause cause = causeOf(rc, e);
            throw PrefsError("cannot create preferences file " + quoted(path) + ": " +
                                 explain(cause == PrefsCause::Other ? causeOfErrno(e) : cause,
                                         raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)),
                             cause == PrefsCause::Other ? causeOfErrno(e) : cause);
        }
        try {
            exec(raw, path,
                 ("BEGIN IMMEDIATE; PRAGMA application_id = " + std::to_string(kApplicationId) +
                  "; PRAGMA user_version = " + std::to_string(kLayoutVersion) + "; " + kCreateTable + "; COMMIT")
                     .c_str());
        } catch (const PrefsError&) {
            db.reset();
            ::unlink(aside.c_str());
            ::unlink((aside + "-journal").c_str());
            throw;
        }
    }
    bool placed = ::link(aside.c_str(), path.c_str()) == 0;
    int e = errno;
    // A file system without hard links: a rename, which would replace a store made meanwhile
    // by another game, so only while the path is still free.
    std::error_code ec;
    if (!placed && (e == EPERM || e == ENOTSUP || e == EOPNOTSUPP) && !fs::exists(fs::path(path), ec)) {
        placed = ::rename(aside.c_str(), path.c_str()) == 0;
        e = placed ? 0 : errno;
    }
    ::unlink(aside.c_str());
    if (!placed && e != EEXIST)
        throw PrefsError(
            "cannot create preferences file " + quoted(path) + ": " + explain(causeOfErrno(e), std::strerror(e)),
            causeOfErrno(e));
    fsyncFolder(folderOf(path));
    return placed;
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
    if (!inMemory && !fs::exists(fs::path(path), ec)) {
        const fs::path parent = fs::path(path).parent_path();
        if (!parent.empty()) {
            fs::create_directories(parent, ec);
            if (ec)
                throw PrefsError("cannot create the folder for preferences file " + quoted(path) + ": " +
                                     explain(causeOfErrno(ec.value()), ec.message()),
                                 causeOfErrno(ec.value()));
        }
        createStore(path);
    }
    // A log left beside the file may hold pages not yet folded into it; see the close below.
    const bool hadLog = !inMemory && fs::exists(fs::path(path + "-wal"), ec);
    if (!inMemory) checkSignature(path);

    // One game per profile: two would each write their own idea of the progress over the
    // other's. The lock is the kernel's, so it goes with the process however that ends.
    LockFd lock;
    if (!inMemory) {
        lock.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (lock.fd < 0 && errno != ENOENT && errno != EISDIR)
            throw PrefsError("cannot open preferences file " + quoted(path) + ": " + std::strerror(errno));
        if (lock.fd >= 0 && ::flock(lock.fd, LOCK_EX | LOCK_NB) != 0)
            throw PrefsError("cannot open preferences file " + quoted(path) +
                                 ": another running game is using it; close that one first",
                             PrefsCause::InUse);
        // Said plainly before SQLite would open it read-only or fail on its log files.
        if (lock.fd >= 0 && ::access(path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS))
            throw PrefsError("cannot open preferences file " + quoted(path) + ": the file is read-only",
                             PrefsCause::ReadOnly);
        if (lock.fd >= 0 && ::access(folderOf(path).c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS))
            throw PrefsError("cannot open preferences file " + quoted(path) + ": its folder " + quoted(folderOf(path)) +
                                 " is read-only, and the game keeps its write-ahead log beside the file",
                             PrefsCause::ReadOnly);
    }

    int flags = SQLITE_OPEN_READWRITE | (inMemory ? SQLITE_OPEN_CREATE : 0);
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK) {
        const std::string why = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        throw PrefsError("cannot open preferences file " + quoted(path) + ": " + why);
    }
    // SQLite quietly falls back to read-only when it may not write; every set would then fail.
    if (sqlite3_db_readonly(raw, "main") == 1)
        throw PrefsError("cannot open preferences file " + quoted(path) + ": it is read-only", PrefsCause::ReadOnly);
    sqlite3_busy_timeout(raw, 250);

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
    const int lockFd = lock.fd;
    lock.fd = -1;
    std::unique_ptr<PlayerPrefs> prefs(new PlayerPrefs(path, std::move(db), lockFd));
    // With the log and FULL sync each commit is durable once it returns, at one sync of the log.
    // The log is folded into the file when it passes 1000 pages (4 MiB) and when the store
    // closes, not after every write: each fold costs syncs of its own.
    exec(raw, path, "PRAGMA journal_mode = WAL");
    exec(raw, path, "PRAGMA synchronous = FULL");
    exec(raw, path, "PRAGMA wal_autocheckpoint = 1000");
    return prefs;
}

PlayerPrefs::LockFd::~LockFd() {
    if (fd >= 0) ::close(fd);
}

PlayerPrefs::PlayerPrefs(std::string path, Db db, int lockFd) : path_(std::move(path)), db_(std::move(db)) {
    lock_.fd = lockFd;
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

std::string PlayerPrefs::defaultPath(const std::string& folder) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && fs::path(xdg).is_absolute()) return (fs::path(xdg) / folder / "profile.db").string();
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0')
        throw PrefsError("cannot place the preferences file: neither XDG_DATA_HOME nor HOME is set");
    return (fs::path(home) / ".local" / "share" / folder / "profile.db").string();
}

void PlayerPrefs::fail(const std::string& doing) const {
    const PrefsCause cause = causeOf(sqlite3_extended_errcode(db_.get()), sqlite3_system_errno(db_.get()));
    throw PrefsError(
        doing + " preferences file " + quoted(path_) + " failed: " + explain(cause, sqlite3_errmsg(db_.get())), cause);
}

std::string PlayerPrefs::pragma(const std::string& name) const {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_.get(), ("PRAGMA " + name).c_str(), -1, &raw, nullptr) != SQLITE_OK) fail("reading");
    Stmt st(raw);
    if (sqlite3_step(raw) != SQLITE_ROW) return "";
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
    return text ? text : "";
}

void PlayerPrefs::limitPages(int pages) {
    const std::string sql = "PRAGMA max_page_count = " + std::to_string(pages > 0 ? pages : 1073741823);
    sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, nullptr);
}

bool PlayerPrefs::find(const std::string& key) const {
    sqlite3_stmt* st = get_.get();
    if (bindText(st, 1, key) != SQLITE_OK) fail("reading");
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) fail("reading");
    return false;
}

PlayerPrefs::IntRead PlayerPrefs::readInt(const std::string& key) const {
    sqlite3_stmt* st = get_.get();
    ResetOnExit guard{st};
    IntRead r;
    if (!find(key)) return r;
    r.as = IntRead::As::Unreadable;
    switch (sqlite3_column_type(st, 0)) {
        case SQLITE_INTEGER:
            r.as = IntRead::As::Int;
            r.value = sqlite3_column_int64(st, 0);
            r.stored = "INTEGER " + std::to_string(r.value);
            break;
        case SQLITE_FLOAT: {
            const double d = sqlite3_column_double(st, 0);
            char buf[32];
            const auto end = std::to_chars(buf, buf + sizeof buf, d).ptr;
            r.as = IntRead::As::Real;
            r.value = truncated(d);
            r.stored = "REAL " + std::string(buf, end);
            break;
        }
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            if (text == nullptr) fail("reading");  // only when SQLite runs out of memory
            const std::string s(text, static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
            if (wholeInteger(s, r.value)) r.as = IntRead::As::Text;
            r.stored = "TEXT " + shownText(s);
            break;
        }
        case SQLITE_BLOB:
            r.stored = "BLOB of " + std::to_string(sqlite3_column_bytes(st, 0)) + " bytes";
            break;
        default:
            r.stored = "NULL";
            break;
    }
    return r;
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

void PlayerPrefs::run(const char* sql, const char* doing) {
    if (sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(doing);
}

PlayerPrefs::Transaction::Transaction(PlayerPrefs& prefs) : prefs_(prefs) {
    // Immediate: the write lock is taken now, so the commit cannot find the store taken.
    prefs_.run("BEGIN IMMEDIATE", "writing");
    open_ = true;
}

PlayerPrefs::Transaction::~Transaction() {
    if (open_) sqlite3_exec(prefs_.db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void PlayerPrefs::Transaction::commit() {
    if (!open_) return;
    // A commit that fails (a full disk) leaves the transaction open for the rollback above.
    prefs_.run("COMMIT", "writing");
    open_ = false;
}

void PlayerPrefs::save() {
    // Passive: never waits on another reader, and a busy log simply stays for the next time.
    const int rc = sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY) fail("saving");
}

}  // namespace xh
