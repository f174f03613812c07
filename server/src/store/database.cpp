/*
 * Wraps SQLite handles so that connections, statements, transactions and leases clean up after
 * themselves when destroyed. A caller leases a connection, prepares a statement on it, binds
 * parameters from index 1, steps, and reads columns from index 0. Failures in opening, preparing,
 * binding, stepping or executing surface as DbError with SQLite's result code. A borrowed
 * statement points into its connection's cache, so it must be destroyed before the connection is.
 * The pool's mutex guards the free list alone, not the work done on a leased connection.
 */
#include "store/database.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace merid::server::store {

namespace {

// The handle's message describes its most recent failed call, so this must run before anything
// else uses that handle.
[[noreturn]] void throw_db(sqlite3* db, int rc, std::string_view what) {
    std::string msg(what);
    msg += ": ";
    msg += db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw DbError(rc, msg);
}

}  // namespace

Connection::Connection(const std::filesystem::path& file) {
    // NOMUTEX turns off SQLite's own locking per connection, so two threads must not use one
    // connection at the same time; leasing keeps to that.
    int rc =
        sqlite3_open_v2(file.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // A failed open can still leave a handle to close. The destructor does not run when a
    // constructor throws, so it is closed here, after its message has been copied.
    if (rc != SQLITE_OK) {
        std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        throw DbError(rc, "cannot open database " + file.string() + ": " + msg);
    }
    sqlite3_busy_timeout(db_, 10000);
    exec("PRAGMA journal_mode = WAL");
    // Foreign key enforcement is a setting of each connection, not of the file, so every new
    // connection has to turn it on.
    exec("PRAGMA foreign_keys = ON");
    exec("PRAGMA synchronous = NORMAL");
}

Connection::~Connection() {
    for (auto& [sql, c] : cache_) sqlite3_finalize(c.stmt);
    sqlite3_close_v2(db_);
}

Statement Connection::prepare(std::string_view sql) {
    auto it = cache_.find(std::string(sql));
    if (it == cache_.end()) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                    SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        if (rc != SQLITE_OK) throw_db(db_, rc, "prepare");
        it = cache_.emplace(std::string(sql), Cached{stmt, false}).first;
    }
    // The same SQL is still in use, as when a loop over its rows prepares it again. A separate
    // uncached statement leaves the outer one's position and bindings alone.
    if (it->second.in_use) return Statement(db_, sql);
    it->second.in_use = true;
    // The flag's address stays valid while the cache grows, because rehashing an unordered_map
    // does not move its elements.
    return Statement(db_, it->second.stmt, &it->second.in_use);
}

void Connection::exec(std::string_view sql) {
    std::string text(sql);
    char* err = nullptr;
    int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        throw DbError(rc, msg);
    }
}

std::int64_t Connection::last_insert_id() const {
    return sqlite3_last_insert_rowid(db_);
}
int Connection::changes() const {
    return sqlite3_changes(db_);
}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
    int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) throw_db(db, rc, "prepare");
}

Statement::Statement(sqlite3* db, sqlite3_stmt* cached, bool* in_use)
    : stmt_(cached), db_(db), in_use_(in_use) {}

Statement::~Statement() {
    if (!stmt_) return;
    // A borrowed statement is reset before its flag clears, so the next borrower starts with no
    // old row or bindings; an owned one is finalised.
    if (in_use_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        *in_use_ = false;
    } else {
        sqlite3_finalize(stmt_);
    }
}

Statement::Statement(Statement&& other) noexcept
    : stmt_(other.stmt_), db_(other.db_), in_use_(other.in_use_) {
    // With a null handle, the moved-from statement's destructor does nothing, so the cache slot is
    // released once.
    other.stmt_ = nullptr;
    other.in_use_ = nullptr;
}

Statement& Statement::bind_int64(int index, std::int64_t v) {
    int rc = sqlite3_bind_int64(stmt_, index, v);
    if (rc != SQLITE_OK) throw_db(db_, rc, "bind");
    return *this;
}

Statement& Statement::bind(int index, double v) {
    int rc = sqlite3_bind_double(stmt_, index, v);
    if (rc != SQLITE_OK) throw_db(db_, rc, "bind");
    return *this;
}

Statement& Statement::bind(int index, std::string_view v) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view need only stay valid during this
    // call.
    int rc = sqlite3_bind_text64(stmt_, index, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK) throw_db(db_, rc, "bind");
    return *this;
}

Statement& Statement::bind(int index, Null) {
    int rc = sqlite3_bind_null(stmt_, index);
    if (rc != SQLITE_OK) throw_db(db_, rc, "bind");
    return *this;
}

bool Statement::step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw_db(db_, rc, "step");
}

void Statement::run() {
    while (step()) {
    }
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

bool Statement::is_null(int col) const {
    return sqlite3_column_type(stmt_, col) == SQLITE_NULL;
}
std::int64_t Statement::get_int(int col) const {
    return sqlite3_column_int64(stmt_, col);
}
double Statement::get_double(int col) const {
    return sqlite3_column_double(stmt_, col);
}

std::string Statement::get_text(int col) const {
    // The text is fetched before its length, since fetching may convert the value. Using the byte
    // count keeps embedded zero bytes; NULL becomes an empty string.
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    int n = sqlite3_column_bytes(stmt_, col);
    return p ? std::string(p, static_cast<size_t>(n)) : std::string();
}

std::optional<std::string> Statement::get_opt_text(int col) const {
    if (is_null(col)) return std::nullopt;
    return get_text(col);
}

std::optional<std::int64_t> Statement::get_opt_int(int col) const {
    if (is_null(col)) return std::nullopt;
    return get_int(col);
}

int Statement::column_count() const {
    return sqlite3_column_count(stmt_);
}

std::string_view Statement::column_name(int col) const {
    const char* name = sqlite3_column_name(stmt_, col);
    return name ? std::string_view(name) : std::string_view();
}

Transaction::Transaction(Connection& c) : conn_(c) {
    // IMMEDIATE takes the write lock at the start, so a body that reads and then writes does not
    // have to upgrade its lock midway.
    conn_.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    // Still false when COMMIT threw, so that case rolls back too. Errors are swallowed because an
    // exception leaving a destructor would end the program.
    if (!done_) {
        try {
            conn_.exec("ROLLBACK");
        } catch (...) {
        }
    }
}

void Transaction::commit() {
    conn_.exec("COMMIT");
    done_ = true;
}

Pool::Pool(std::filesystem::path file, size_t size) : file_(std::move(file)) {
    for (size_t i = 0; i < size; ++i) free_.push_back(std::make_unique<Connection>(file_));
}

Pool::Lease Pool::lease() {
    std::unique_lock lock(mutex_);
    // Waits with no time limit, so a thread already holding a lease should not ask for another.
    available_.wait(lock, [&] { return !free_.empty(); });
    auto c = std::move(free_.back());
    free_.pop_back();
    return Lease(*this, std::move(c));
}

void Pool::give_back(std::unique_ptr<Connection> c) {
    {
        std::lock_guard lock(mutex_);
        free_.push_back(std::move(c));
    }
    available_.notify_one();
}

Pool::Lease::~Lease() {
    // Null after the lease was moved from; only the final holder returns the connection.
    if (conn_) {
        // A lease dropped mid-transaction (an exception) must not hand an open transaction on.
        if (!sqlite3_get_autocommit(conn_->raw())) {
            try {
                conn_->exec("ROLLBACK");
            } catch (...) {
            }
        }
        pool_->give_back(std::move(conn_));
    }
}

namespace {
std::string format_iso(std::chrono::system_clock::time_point tp) {
    // 1500 ms after the epoch splits into 1 second and 500 ms, giving "1970-01-01T00:00:01.500Z".
    // The fixed field widths let such strings sort in time order.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(tp.time_since_epoch()).count();
    std::time_t secs = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(ms % 1000));
    return buf;
}
}  // namespace

std::string now_iso() {
    return format_iso(std::chrono::system_clock::now());
}

std::string iso_from_now(std::int64_t seconds_from_now) {
    return format_iso(std::chrono::system_clock::now() + std::chrono::seconds(seconds_from_now));
}

}  // namespace merid::server::store
