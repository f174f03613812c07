#pragma once
// A thin RAII layer over SQLite: connections, prepared statements with bound parameters,
// transactions, and a small pool so every worker thread has a connection of its own.

#include <sqlite3.h>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace merid::server::store {

struct DbError : std::runtime_error {
    int code;
    DbError(int c, const std::string& what) : std::runtime_error(what), code(c) {}
};

struct Null {};

class Statement;

class Connection {
public:
    explicit Connection(const std::filesystem::path& file);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Prepared statements are cached per connection and reused once the previous user of the
    // same SQL is done with it.
    Statement prepare(std::string_view sql);
    void exec(std::string_view sql);  // for fixed SQL only: no parameters
    std::int64_t last_insert_id() const;
    int changes() const;
    sqlite3* raw() const { return db_; }

private:
    struct Cached {
        sqlite3_stmt* stmt = nullptr;
        bool in_use = false;
    };
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, Cached> cache_;
};

// A prepared statement. Bind with bind(1, value) or all at once with bind_all(values...).
class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    // Borrows a cached statement; gives it back (reset, bindings cleared) when destroyed.
    Statement(sqlite3* db, sqlite3_stmt* cached, bool* in_use);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& operator=(Statement&&) = delete;

    template <typename T>
    requires std::is_integral_v<T> Statement& bind(int index, T v) {
        return bind_int64(index, static_cast<std::int64_t>(v));
    }
    Statement& bind(int index, double v);
    Statement& bind(int index, std::string_view v);
    Statement& bind(int index, const std::string& v) { return bind(index, std::string_view(v)); }
    Statement& bind(int index, const char* v) { return bind(index, std::string_view(v)); }
    Statement& bind(int index, Null);
    template <typename T>
    Statement& bind(int index, const std::optional<T>& v) {
        return v ? bind(index, *v) : bind(index, Null{});
    }
    template <typename... Ts>
    Statement& bind_all(const Ts&... values) {
        int i = 0;
        (bind(++i, values), ...);
        return *this;
    }

    // Advances to the next row; false when done.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    void reset();

    bool is_null(int col) const;
    std::int64_t get_int(int col) const;
    double get_double(int col) const;
    std::string get_text(int col) const;
    std::optional<std::string> get_opt_text(int col) const;
    std::optional<std::int64_t> get_opt_int(int col) const;
    int column_count() const;
    // The result column's AS name, or for a plain column reference its column name.
    std::string_view column_name(int col) const;

private:
    Statement& bind_int64(int index, std::int64_t v);

    sqlite3_stmt* stmt_ = nullptr;
    sqlite3* db_ = nullptr;
    bool* in_use_ = nullptr;  // set when borrowed from a connection's cache
};

// BEGIN IMMEDIATE … COMMIT; rolls back unless commit() was called.
class Transaction {
public:
    explicit Transaction(Connection& c);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Connection& conn_;
    bool done_ = false;
};

// A fixed set of connections to one database file. Lease one per unit of work.
class Pool {
public:
    Pool(std::filesystem::path file, size_t size);

    class Lease {
    public:
        Lease(Pool& pool, std::unique_ptr<Connection> c) : pool_(&pool), conn_(std::move(c)) {}
        Lease(Lease&& o) noexcept = default;
        ~Lease();
        Connection& operator*() { return *conn_; }
        Connection* operator->() { return conn_.get(); }

    private:
        Pool* pool_;
        std::unique_ptr<Connection> conn_;
    };

    Lease lease();
    const std::filesystem::path& file() const { return file_; }

private:
    friend class Lease;
    void give_back(std::unique_ptr<Connection> c);

    std::filesystem::path file_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<Connection>> free_;
};

// Current UTC time as ISO 8601 with milliseconds and a Z.
std::string now_iso();
// UTC time `seconds_from_now` ahead (or behind, when negative), ISO 8601.
std::string iso_from_now(std::int64_t seconds_from_now);

}  // namespace merid::server::store
