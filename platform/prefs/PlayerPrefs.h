// The player's saved preferences and progress: a small key-value store kept in one SQLite file.
//
// A set outside a Transaction is its own durable transaction; the sets of one Transaction reach
// the disk together at its commit. Either way a crash or power cut loses at most what was in
// flight, and never part of a transaction. Keys are compared byte for byte (case matters). Each
// value remembers whether it was stored as an int or a string; reading it as the other kind
// gives the default, as if absent.
#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace xh {

// Why the store could not be used, for callers that tell the player in their own words.
enum class PrefsCause { Other, NotAStore, DiskFull, ReadOnly, InUse };

// Raised when the store cannot be opened, created, read or written. The message names the file
// and the cause.
class PrefsError : public std::runtime_error {
public:
    explicit PrefsError(const std::string& what, PrefsCause cause = PrefsCause::Other)
        : std::runtime_error(what), cause_(cause) {}
    PrefsCause cause() const { return cause_; }

private:
    PrefsCause cause_;
};

class PlayerPrefs {
public:
    // Opens the store at `path`, creating it (and its folders) when there is no file there yet.
    // An existing file that is not one of our stores is refused and left exactly as it was; so
    // is an empty one, since a new store is built aside and moved into place whole. A full
    // disk, a read-only file or folder, and a store held open by another running game are each
    // named as such. ":memory:" gives a store that lives only as long as the object.
    static std::unique_ptr<PlayerPrefs> open(const std::string& path);

    // $XDG_DATA_HOME/FOLDER/profile.db when that is set to an absolute path,
    // else $HOME/.local/share/FOLDER/profile.db. Throws PrefsError when neither is set.
    static std::string defaultPath(const std::string& folder);

    ~PlayerPrefs();
    PlayerPrefs(const PlayerPrefs&) = delete;
    PlayerPrefs& operator=(const PlayerPrefs&) = delete;

    // `def` when the key is absent or holds a string.
    int getInt(const std::string& key, int def = 0) const;
    void setInt(const std::string& key, int v);
    // `def` when the key is absent or holds an int.
    std::string getString(const std::string& key, const std::string& def = "") const;
    void setString(const std::string& key, const std::string& v);
    // True whichever kind of value the key holds.
    bool hasKey(const std::string& key) const;

    // What a key holds when an int is wanted, for a file that something else may have edited
    // (a database editor types into the untyped column whatever it likes).
    struct IntRead {
        enum class As {
            Absent,
            Int,         // an INTEGER, possibly outside 32 bits
            Real,        // a REAL, truncated toward zero
            Text,        // a TEXT that is wholly an integer: an optional sign and decimal digits
            Unreadable,  // NULL, a BLOB or any other TEXT
        };
        As as = As::Absent;
        int64_t value = 0;   // the number read (saturated at the ends of 64 bits); 0 when Unreadable
        std::string stored;  // the stored value in words for a message, e.g. "REAL 12.5", "TEXT '4321'"
    };
    IntRead readInt(const std::string& key) const;

    // The writes of one player action, committed together. While one is open every set joins
    // it; commit() makes them durable at once, and leaving the scope without it (an exception)
    // undoes them. A kill before the commit leaves none of them. One at a time: opening a
    // second while one is open throws.
    class Transaction {
    public:
        explicit Transaction(PlayerPrefs& prefs);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void commit();

    private:
        PlayerPrefs& prefs_;
        bool open_ = false;
    };

    // Writes are already on disk when set (or a commit) returns, and the write-ahead log is
    // folded back into the main file once it passes a size and when the store closes; this
    // folds it in now.
    void save();

    const std::string& path() const { return path_; }

    // The value of one of the connection's PRAGMA settings as text ("wal", "2"), for checks.
    std::string pragma(const std::string& name) const;

    // Caps the database at `pages` pages (of 4 KiB), so that writes past it fail as on a full
    // disk; 0 lifts the cap. For trying out what a full disk does.
    void limitPages(int pages);

private:
    struct DbClose {
        void operator()(sqlite3* db) const;
    };
    struct StmtFinalize {
        void operator()(sqlite3_stmt* st) const;
    };
    using Db = std::unique_ptr<sqlite3, DbClose>;
    using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

    PlayerPrefs(std::string path, Db db, int lockFd);
    // Steps the lookup for `key`; true with the row ready to read when the key is present.
    bool find(const std::string& key) const;
    [[noreturn]] void fail(const std::string& doing) const;

    // The file's lock against a second game, held while open. Closed only after the database:
    // closing any descriptor of the file would drop SQLite's own locks on it.
    struct LockFd {
        int fd = -1;
        ~LockFd();
    };

    void run(const char* sql, const char* doing);

    std::string path_;
    LockFd lock_;
    Db db_;  // declared before the statements so they are finalized first
    Stmt get_;
    Stmt set_;
};

}  // namespace xh
