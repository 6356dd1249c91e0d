// SQLite-backed hive. Keys and values ignore letter case (COLLATE NOCASE) but
// keep the spelling they were created with, as the registry does.
#include "core/platform/Hive.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace skiffmark {

namespace {

// Every key has its own row, with its parent path and leaf name. Values are unique per key and
// name ignoring case. The untyped data column holds text, an integer or a blob. IF NOT EXISTS lets
// the schema run again on an existing file or after a copy.
constexpr const char *kSchema = "CREATE TABLE IF NOT EXISTS hive_keys("
                                "  path TEXT PRIMARY KEY COLLATE NOCASE,"
                                "  parent TEXT NOT NULL COLLATE NOCASE,"
                                "  name TEXT NOT NULL);"
                                "CREATE INDEX IF NOT EXISTS hive_keys_parent ON hive_keys(parent);"
                                "CREATE TABLE IF NOT EXISTS hive_values("
                                "  key TEXT NOT NULL COLLATE NOCASE,"
                                "  name TEXT NOT NULL COLLATE NOCASE,"
                                "  kind INTEGER NOT NULL,"
                                "  data,"
                                "  UNIQUE(key, name));";

// The part before the last backslash: "A\B\C" gives "A\B", and "A" gives the empty root.
std::string ParentOf(const std::string &path)
{
    const auto slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// "A\B\C" gives "C", and a path without a backslash is its own leaf.
std::string LeafOf(const std::string &path)
{
    const auto slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// True when the path has no folder part, or when the folders exist or could all be made.
bool MakeParentDirectories(const std::string &path)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (parent.empty())
        return true;
    std::error_code error;
    std::filesystem::create_directories(parent, error);
    if (error)
        return false;
    return true;
}

}  // namespace

// Holds the connection, the path named in problem texts, the problem found at opening, the
// statement cache, and the nesting state of TTransaction.
struct THive::TImpl {
    sqlite3 *db = nullptr;
    std::string path;
    THiveProblem problem = THiveProblem::None;
    std::string problemDetail;
    // Recursive because a TTransaction keeps it locked across the calls made inside it, and each
    // of those calls locks it again.
    mutable std::recursive_mutex lock;
    // Each SQL text is a function-static constant, so a call site always passes the same address
    // and reuses its statement.
    mutable std::unordered_map<const char *, sqlite3_stmt *> statements;
    int transactionDepth = 0;
    bool transactionFailed = false;

    // Statements are finalized first, because sqlite3_close refuses a connection that still has
    // unfinalized statements.
    ~TImpl()
    {
        for (auto &entry : statements)
            sqlite3_finalize(entry.second);
        if (db)
            sqlite3_close(db);
    }

    // Prepared statements are cached by the address of their SQL text.
    sqlite3_stmt *Statement(const char *sql) const
    {
        auto found = statements.find(sql);
        if (found != statements.end()) {
            // Reset and cleared so that a reused statement starts over, with no values bound from
            // its last use.
            sqlite3_reset(found->second);
            sqlite3_clear_bindings(found->second);
            return found->second;
        }
        sqlite3_stmt *statement = nullptr;
        // On failure nothing is cached, so the next call prepares the statement again.
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
            return nullptr;
        statements.emplace(sql, statement);
        return statement;
    }

    bool Execute(const char *sql) const { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    static void BindText(sqlite3_stmt *statement, int index, std::string_view text)
    {
        // SQLITE_TRANSIENT makes SQLite copy the text, because callers pass temporaries such as
        // the result of ParentOf that end before the step.
        sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }

    // Inserts the key and each ancestor up to the top, and an existing row is left as it is,
    // keeping its first spelling. "A\B\C" inserts ("A\B\C","A\B","C"), then ("A\B","A","B"), then
    // ("A","","A").
    bool InsertKeyChain(const std::string &keyPath)
    {
        static const char *const kInsert =
            "INSERT INTO hive_keys(path, parent, name) VALUES(?1, ?2, ?3) ON CONFLICT(path) DO NOTHING";
        std::string current = keyPath;
        while (!current.empty()) {
            // Fetched on every pass, because Statement resets it for its next use.
            sqlite3_stmt *statement = Statement(kInsert);
            if (!statement)
                return false;
            BindText(statement, 1, current);
            BindText(statement, 2, ParentOf(current));
            BindText(statement, 3, LeafOf(current));
            if (sqlite3_step(statement) != SQLITE_DONE)
                return false;
            current = ParentOf(current);
        }
        return true;
    }

    // The normalized key must not be empty, because the root takes no values. Outside a
    // TTransaction the write is its own transaction. Inside one, a failure marks the whole outer
    // transaction failed.
    bool WriteValue(std::string_view keyPath, std::string_view name, THiveValueKind kind,
                    const std::function<void(sqlite3_stmt *)> &bindData)
    {
        static const char *const kUpsert =
            "INSERT INTO hive_values(key, name, kind, data) VALUES(?1, ?2, ?3, ?4) "
            "ON CONFLICT(key, name) DO UPDATE SET kind = excluded.kind, data = excluded.data";
        const std::string key = NormalizeKeyPath(keyPath);
        if (key.empty())
            return false;
        std::lock_guard guard(lock);
        const bool ownTransaction = transactionDepth == 0;
        // IMMEDIATE takes the write lock at the start, waiting up to the busy timeout, so a lock
        // held by another process fails the write before anything changes.
        if (ownTransaction && !Execute("BEGIN IMMEDIATE"))
            return false;
        // A transaction that could not begin (the file held by another
        // process) will be rolled back: its writes fail at once instead of
        // each waiting for the lock.
        if (!ownTransaction && transactionFailed)
            return false;
        bool ok = InsertKeyChain(key);
        if (ok) {
            sqlite3_stmt *statement = Statement(kUpsert);
            ok = statement != nullptr;
            if (ok) {
                BindText(statement, 1, key);
                BindText(statement, 2, name);
                sqlite3_bind_int(statement, 3, static_cast<int>(kind));
                // Binds parameter 4 with the value in the form its kind stores.
                bindData(statement);
                ok = sqlite3_step(statement) == SQLITE_DONE;
            }
        }
        // True only when the statements succeeded and the COMMIT, or the ROLLBACK, succeeded too.
        if (ownTransaction)
            return Execute(ok ? "COMMIT" : "ROLLBACK") && ok;
        if (!ok)
            transactionFailed = true;
        return ok;
    }

    // Runs the read and hands the row to take; returns the read status.
    template <typename T, typename Take>
    THiveRead<T> ReadValue(std::string_view keyPath, std::string_view name, THiveValueKind kind, Take take) const
    {
        static const char *const kSelect = "SELECT kind, data FROM hive_values WHERE key = ?1 AND name = ?2";
        THiveRead<T> result;
        std::lock_guard guard(lock);
        sqlite3_stmt *statement = Statement(kSelect);
        if (!statement) {
            result.status = THiveReadStatus::Failed;
            return result;
        }
        BindText(statement, 1, NormalizeKeyPath(keyPath));
        BindText(statement, 2, name);
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE) {
            result.status = THiveReadStatus::Missing;
        } else if (rc != SQLITE_ROW) {
            result.status = THiveReadStatus::Failed;
        } else if (sqlite3_column_int(statement, 0) != static_cast<int>(kind)) {
            result.status = THiveReadStatus::WrongKind;
        } else {
            result.value = take(statement);
            result.status = THiveReadStatus::Ok;
        }
        // Reset ends the read, which invalidates the pointers that the column functions returned.
        sqlite3_reset(statement);
        return result;
    }
};

THive::THive(std::unique_ptr<TImpl> impl) : m_impl(std::move(impl)) {}

THive::~THive() = default;

// Drops leading and repeated backslashes and strips trailing ones, so "\A\\B\" becomes "A\B". An
// input made only of backslashes becomes "", the root.
std::string THive::NormalizeKeyPath(std::string_view keyPath)
{
    std::string result;
    result.reserve(keyPath.size());
    for (char c : keyPath) {
        if (c == '\\' && (result.empty() || result.back() == '\\'))
            continue;
        result.push_back(c);
    }
    while (!result.empty() && result.back() == '\\')
        result.pop_back();
    return result;
}

// A non-empty SKIFFMARK_HIVE is used as it stands. Otherwise the file is placed under
// XDG_CONFIG_HOME, then under HOME/.config, and last under the current folder.
std::string THive::DefaultPath()
{
    if (const char *explicitPath = std::getenv("SKIFFMARK_HIVE"); explicitPath && *explicitPath)
        return explicitPath;
    std::string base;
    if (const char *config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        base = config;
    else if (const char *home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.config";
    else
        base = ".";
    return base + "/Orvendel/registry.sqlite";
}

std::unique_ptr<THive> THive::OpenInMemory()
{
    auto impl = std::make_unique<TImpl>();
    // FULLMUTEX lets SQLite serialize calls made on the connection from several threads. The
    // content lasts only as long as the hive object.
    sqlite3_open_v2(":memory:", &impl->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    impl->Execute(kSchema);
    return std::unique_ptr<THive>(new THive(std::move(impl)));
}

namespace {

// Copies the content of a database we may only read into a fresh in-memory one.
bool CopyIntoMemory(sqlite3 *source, sqlite3 *memory)
{
    // Copies every page of source's main database in one step, replacing what memory held.
    sqlite3_backup *backup = sqlite3_backup_init(memory, "main", source, "main");
    if (!backup)
        return false;
    const int rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    return rc == SQLITE_DONE;
}

// Whether the hive's tables are there; the SQLite code of the probe.
int ProbeSchema(sqlite3 *db, bool &hasSchema)
{
    // Counts the schema entries named hive_values. As the first real read, this probe is also
    // where a locked file or one that is not a database shows up.
    sqlite3_stmt *probe = nullptr;
    int rc =
        sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE name = 'hive_values'", -1, &probe, nullptr);
    hasSchema = false;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(probe);
        if (rc == SQLITE_ROW) {
            hasSchema = sqlite3_column_int(probe, 0) > 0;
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(probe);
    return rc;
}

THiveProblem ProblemOf(int rc)
{
    // Masks extended result codes down to the primary code. Any code not listed here counts as
    // CannotOpen.
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: return THiveProblem::NotADatabase;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return THiveProblem::Locked;
    case SQLITE_READONLY: return THiveProblem::ReadOnly;
    default: return THiveProblem::CannotOpen;
    }
}

}  // namespace

std::unique_ptr<THive> THive::Open(const std::string &path, int busyTimeoutMs)
{
    // Every failure ends in an in-memory hive that keeps the path and the problem, so a caller
    // always gets a hive. When a readable connection is given, its content is copied in, the
    // schema is ensured, and the connection is closed here.
    auto fallBack = [&](THiveProblem problem, std::string detail, sqlite3 *readable) {
        auto hive = OpenInMemory();
        hive->m_impl->path = path;
        hive->m_impl->problem = problem;
        hive->m_impl->problemDetail = std::move(detail);
        if (readable) {
            CopyIntoMemory(readable, hive->m_impl->db);
            hive->m_impl->Execute(kSchema);
            sqlite3_close(readable);
        }
        return hive;
    };

    if (path.empty() || !MakeParentDirectories(path))
        return fallBack(THiveProblem::CannotOpen, "cannot create the folder of the settings file", nullptr);

    struct stat info {};
    // The file is opened below without SQLITE_OPEN_CREATE, so a missing file is made here with
    // owner-only permissions. O_EXCL, with EEXIST accepted, leaves a file that another process
    // made meanwhile as it is.
    if (::stat(path.c_str(), &info) != 0) {
        const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return fallBack(THiveProblem::CannotOpen, std::strerror(errno), nullptr);
        if (fd >= 0)
            ::close(fd);
    }

    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // The handle is closed even after a failed open, then the file is tried read-only.
        sqlite3_close(db);
        db = nullptr;
        rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            std::string detail = db ? sqlite3_errmsg(db) : "cannot open";
            sqlite3_close(db);
            return fallBack(ProblemOf(rc), detail, nullptr);
        }
    }
    // Waits up to busyTimeoutMs for another process's lock. With extended codes off, the codes
    // passed to ProblemOf stay primary.
    sqlite3_busy_timeout(db, busyTimeoutMs);
    sqlite3_extended_result_codes(db, 0);

    bool hasSchema = false;
    rc = ProbeSchema(db, hasSchema);
    if (rc != SQLITE_OK) {
        std::string detail = sqlite3_errmsg(db);
        sqlite3_close(db);
        return fallBack(ProblemOf(rc), detail, nullptr);
    }

    // A file that opened only for reading keeps its content: it is copied into memory, and changes
    // stay there.
    if (sqlite3_db_readonly(db, "main") == 1)
        return fallBack(THiveProblem::ReadOnly, "the settings file is read-only", db);

    // The tables are created on first use. On failure the comma operator closes db and passes
    // nullptr, unless the file is read-only, in which case its content is still copied.
    if (!hasSchema && sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        rc = sqlite3_errcode(db);
        std::string detail = sqlite3_errmsg(db);
        const THiveProblem problem = ProblemOf(rc);
        // Whatever we could not write, we still show what the file holds.
        return fallBack(problem, detail, problem == THiveProblem::ReadOnly ? db : (sqlite3_close(db), nullptr));
    }

    // On success the hive owns db and writes straight to the file.
    auto impl = std::make_unique<TImpl>();
    impl->db = db;
    impl->path = path;
    return std::unique_ptr<THive>(new THive(std::move(impl)));
}

std::unique_ptr<THive> THive::OpenCopy(const std::string &path, int busyTimeoutMs)
{
    // Gives an in-memory snapshot of the file. A missing file gives an empty hive with no problem,
    // and edits never reach the file.
    auto hive = OpenInMemory();
    hive->m_impl->path = path;
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return hive;  // nothing stored yet: every option at its default
    // Opened for writing when allowed, yet never written: only so that SQLite
    // can roll back a write that a killed program left unfinished (its hot
    // journal), which a read-only connection cannot, before reading.
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        db = nullptr;
        rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr);
    }
    bool hasSchema = false;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, busyTimeoutMs);
        sqlite3_extended_result_codes(db, 0);
        rc = ProbeSchema(db, hasSchema);
    }
    // Copies only when the tables exist, so a file without them gives an empty hive with no
    // problem. SQLITE_ERROR stands in when the connection reports no error, so a failed copy is
    // never reported as OK.
    if (rc == SQLITE_OK && hasSchema && !CopyIntoMemory(db, hive->m_impl->db))
        rc = sqlite3_errcode(db) != SQLITE_OK ? sqlite3_errcode(db) : SQLITE_ERROR;
    if (rc != SQLITE_OK) {
        hive->m_impl->problem = ProblemOf(rc);
        hive->m_impl->problemDetail = db ? sqlite3_errmsg(db) : "cannot open";
    }
    sqlite3_close(db);
    // Ensures the tables exist in memory even after an empty or failed copy.
    hive->m_impl->Execute(kSchema);
    return hive;
}

THiveProblem THive::Problem() const
{
    return m_impl->problem;
}

// An English sentence naming the path, and empty when there is no problem.
std::string THive::ProblemText() const
{
    const std::string where = "settings file " + m_impl->path;
    switch (m_impl->problem) {
    case THiveProblem::None: return {};
    case THiveProblem::ReadOnly:
        return where + " is read-only: settings are read from it, but changes will not be saved";
    case THiveProblem::Locked:
        return where + " is locked by another process: starting with default settings, changes will not be saved";
    case THiveProblem::NotADatabase:
        return where + " is not a settings database: it is left untouched; starting with default settings, "
                       "changes will not be saved";
    case THiveProblem::CannotOpen:
        return where + " cannot be opened (" + m_impl->problemDetail +
               "): starting with default settings, changes will not be saved";
    }
    return {};
}

const std::string &THive::Path() const
{
    return m_impl->path;
}

bool THive::KeyExists(std::string_view keyPath) const
{
    static const char *const kSelect = "SELECT 1 FROM hive_keys WHERE path = ?1";
    const std::string key = NormalizeKeyPath(keyPath);
    if (key.empty())
        return true;  // the root of the current user always exists
    std::lock_guard guard(m_impl->lock);
    sqlite3_stmt *statement = m_impl->Statement(kSelect);
    if (!statement)
        return false;
    TImpl::BindText(statement, 1, key);
    const bool found = sqlite3_step(statement) == SQLITE_ROW;
    sqlite3_reset(statement);
    return found;
}

bool THive::OpenKey(std::string_view keyPath, bool create)
{
    // Without create, or when the key already exists, this only reports whether the key exists.
    if (!create || KeyExists(keyPath))
        return KeyExists(keyPath);
    const std::string key = NormalizeKeyPath(keyPath);
    std::lock_guard guard(m_impl->lock);
    // The same transaction pattern as WriteValue: its own transaction when none is open, otherwise
    // a failure marks the outer one failed.
    const bool ownTransaction = m_impl->transactionDepth == 0;
    if (ownTransaction && !m_impl->Execute("BEGIN IMMEDIATE"))
        return false;
    const bool ok = m_impl->InsertKeyChain(key);
    if (ownTransaction)
        return m_impl->Execute(ok ? "COMMIT" : "ROLLBACK") && ok;
    if (!ok)
        m_impl->transactionFailed = true;
    return ok;
}

bool THive::DeleteKey(std::string_view keyPath)
{
    // Matches the key itself and every descendant, because paths starting with key plus '\' sort
    // between key||'\' and key||']', and ']' is the character after '\'. For "A\B", "A\B\C" is
    // deleted but "A\BC" is not, because 'C' sorts below '\'. Values are deleted before keys.
    static const char *const kDeleteValues =
        "DELETE FROM hive_values WHERE key = ?1 OR (key >= ?1 || '\\' AND key < ?1 || ']')";
    static const char *const kDeleteKeys =
        "DELETE FROM hive_keys WHERE path = ?1 OR (path >= ?1 || '\\' AND path < ?1 || ']')";
    const std::string key = NormalizeKeyPath(keyPath);
    // The root cannot be deleted, and a missing key gives false.
    if (key.empty() || !KeyExists(key))
        return false;
    std::lock_guard guard(m_impl->lock);
    const bool ownTransaction = m_impl->transactionDepth == 0;
    if (ownTransaction && !m_impl->Execute("BEGIN IMMEDIATE"))
        return false;
    if (!ownTransaction && m_impl->transactionFailed)
        return false;
    bool ok = true;
    for (const char *sql : {kDeleteValues, kDeleteKeys}) {
        sqlite3_stmt *statement = m_impl->Statement(sql);
        if (!statement) {
            ok = false;
            break;
        }
        TImpl::BindText(statement, 1, key);
        ok = sqlite3_step(statement) == SQLITE_DONE;
        sqlite3_reset(statement);
        if (!ok)
            break;
    }
    if (ownTransaction)
        return m_impl->Execute(ok ? "COMMIT" : "ROLLBACK") && ok;
    if (!ok)
        m_impl->transactionFailed = true;
    return ok;
}

std::vector<std::string> THive::SubKeyNames(std::string_view keyPath) const
{
    // Only the direct children of the key, in case-insensitive order, spelled as they were
    // created.
    static const char *const kSelect = "SELECT name FROM hive_keys WHERE parent = ?1 ORDER BY name COLLATE NOCASE";
    std::vector<std::string> names;
    std::lock_guard guard(m_impl->lock);
    sqlite3_stmt *statement = m_impl->Statement(kSelect);
    if (!statement)
        return names;
    TImpl::BindText(statement, 1, NormalizeKeyPath(keyPath));
    while (sqlite3_step(statement) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    sqlite3_reset(statement);
    return names;
}

std::vector<THiveValueInfo> THive::ValueNames(std::string_view keyPath) const
{
    // In rowid order. The upsert keeps a value's row, so rewriting a value does not move it.
    static const char *const kSelect = "SELECT name, kind FROM hive_values WHERE key = ?1 ORDER BY rowid";
    std::vector<THiveValueInfo> values;
    std::lock_guard guard(m_impl->lock);
    sqlite3_stmt *statement = m_impl->Statement(kSelect);
    if (!statement)
        return values;
    TImpl::BindText(statement, 1, NormalizeKeyPath(keyPath));
    while (sqlite3_step(statement) == SQLITE_ROW) {
        values.push_back({reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)),
                          static_cast<THiveValueKind>(sqlite3_column_int(statement, 1))});
    }
    sqlite3_reset(statement);
    return values;
}

bool THive::ValueExists(std::string_view keyPath, std::string_view name) const
{
    static const char *const kSelect = "SELECT 1 FROM hive_values WHERE key = ?1 AND name = ?2";
    std::lock_guard guard(m_impl->lock);
    sqlite3_stmt *statement = m_impl->Statement(kSelect);
    if (!statement)
        return false;
    TImpl::BindText(statement, 1, NormalizeKeyPath(keyPath));
    TImpl::BindText(statement, 2, name);
    const bool found = sqlite3_step(statement) == SQLITE_ROW;
    sqlite3_reset(statement);
    return found;
}

bool THive::DeleteValue(std::string_view keyPath, std::string_view name)
{
    static const char *const kDelete = "DELETE FROM hive_values WHERE key = ?1 AND name = ?2";
    std::lock_guard guard(m_impl->lock);
    if (m_impl->transactionDepth > 0 && m_impl->transactionFailed)
        return false;
    sqlite3_stmt *statement = m_impl->Statement(kDelete);
    if (!statement)
        return false;
    TImpl::BindText(statement, 1, NormalizeKeyPath(keyPath));
    TImpl::BindText(statement, 2, name);
    // True only when a row was actually deleted. Outside a TTransaction the statement commits on
    // its own.
    const bool ok = sqlite3_step(statement) == SQLITE_DONE && sqlite3_changes(m_impl->db) > 0;
    sqlite3_reset(statement);
    return ok;
}

THiveRead<std::string> THive::ReadString(std::string_view keyPath, std::string_view name) const
{
    return m_impl->ReadValue<std::string>(keyPath, name, THiveValueKind::String, [](sqlite3_stmt *statement) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 1));
        // The byte count keeps embedded NUL characters, and NULL data gives "".
        return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, 1)));
    });
}

THiveRead<std::int32_t> THive::ReadInteger(std::string_view keyPath, std::string_view name) const
{
    return m_impl->ReadValue<std::int32_t>(keyPath, name, THiveValueKind::Integer, [](sqlite3_stmt *statement) {
        // Keeps the low 32 bits: a stored 4294967295 reads as -1.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(sqlite3_column_int64(statement, 1)));
    });
}

THiveRead<std::vector<std::uint8_t>> THive::ReadBinary(std::string_view keyPath, std::string_view name) const
{
    return m_impl->ReadValue<std::vector<std::uint8_t>>(
        keyPath, name, THiveValueKind::Binary, [](sqlite3_stmt *statement) {
            const auto *bytes = static_cast<const std::uint8_t *>(sqlite3_column_blob(statement, 1));
            const int size = sqlite3_column_bytes(statement, 1);
            // NULL or empty data gives an empty vector.
            return bytes ? std::vector<std::uint8_t>(bytes, bytes + size) : std::vector<std::uint8_t>();
        });
}

bool THive::WriteString(std::string_view keyPath, std::string_view name, std::string_view value)
{
    return m_impl->WriteValue(keyPath, name, THiveValueKind::String,
                              [value](sqlite3_stmt *statement) { TImpl::BindText(statement, 4, value); });
}

bool THive::WriteInteger(std::string_view keyPath, std::string_view name, std::int32_t value)
{
    return m_impl->WriteValue(keyPath, name, THiveValueKind::Integer,
                              [value](sqlite3_stmt *statement) { sqlite3_bind_int(statement, 4, value); });
}

bool THive::WriteBinary(std::string_view keyPath, std::string_view name, const std::vector<std::uint8_t> &value)
{
    return m_impl->WriteValue(keyPath, name, THiveValueKind::Binary, [&value](sqlite3_stmt *statement) {
        // SQLITE_TRANSIENT copies the bytes before value can change.
        sqlite3_bind_blob(statement, 4, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    });
}

// Holds the hive's lock from here until Commit or destruction, so calls from other threads wait.
// The outermost transaction begins the SQL transaction, and if that fails, every write inside it
// fails at once.
THive::TTransaction::TTransaction(THive &hive) : m_hive(hive)
{
    TImpl &impl = *m_hive.m_impl;
    impl.lock.lock();
    if (impl.transactionDepth == 0) {
        impl.transactionFailed = !impl.Execute("BEGIN IMMEDIATE");
    }
    ++impl.transactionDepth;
}

bool THive::TTransaction::Commit()
{
    // A second Commit does nothing and returns false, and the lock is released only once.
    if (m_done)
        return false;
    m_done = true;
    TImpl &impl = *m_hive.m_impl;
    bool ok = true;
    // Only the outermost level commits, and only if nothing failed; otherwise it rolls back. An
    // inner level reports only whether the transaction is still intact. The failure flag is
    // cleared when the outermost level ends.
    if (--impl.transactionDepth == 0) {
        ok = !impl.transactionFailed && impl.Execute("COMMIT");
        if (!ok)
            impl.Execute("ROLLBACK");
        impl.transactionFailed = false;
    } else {
        ok = !impl.transactionFailed;
    }
    impl.lock.unlock();
    return ok;
}

THive::TTransaction::~TTransaction()
{
    if (m_done)
        return;
    TImpl &impl = *m_hive.m_impl;
    // Ending without Commit marks the whole nesting failed, so the outermost level rolls back,
    // even if it later calls Commit.
    impl.transactionFailed = true;
    if (--impl.transactionDepth == 0) {
        impl.Execute("ROLLBACK");
        impl.transactionFailed = false;
    }
    impl.lock.unlock();
}

std::string HiveLibraryVersion()
{
    // The version text of the SQLite library in use.
    return sqlite3_libversion();
}

}  // namespace skiffmark
