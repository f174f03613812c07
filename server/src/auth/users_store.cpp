/*
 * Reads and writes user accounts, and shapes them for the client. The three lookups share one
 * column list and one row reader, so they all return a fully filled UserRow. Removed accounts stay
 * in the table: the lookups by address and by subject skip them, while the lookup by id still
 * returns them. normalise_email yields the lower-cased form that new accounts are expected to be
 * stored with.
 */
#include "auth/users_store.hpp"

#include <algorithm>
#include <cctype>

namespace merid::server::auth {

namespace {

// read_user picks these up by position, so a column added or moved here needs the same change
// there. The last one is an expression giving 0 or 1, read as is_removed.
constexpr const char* kUserColumns =
    "id, email, full_name, role, org_id, color, password_hash, google_subject, is_active, "
    "is_system, last_login_at, removed_at IS NOT NULL";

UserRow read_user(store::Statement& st) {
    UserRow u;
    u.id = st.get_int(0);
    u.email = st.get_text(1);
    u.full_name = st.get_opt_text(2);
    u.role = st.get_text(3);
    u.org_id = st.get_opt_int(4);
    u.color = st.get_opt_text(5);
    u.password_hash = st.get_opt_text(6);
    u.google_subject = st.get_opt_text(7);
    u.is_active = st.get_int(8) != 0;
    u.is_system = st.get_int(9) != 0;
    u.last_login_at = st.get_opt_text(10);
    u.is_removed = st.get_int(11) != 0;
    return u;
}

}  // namespace

std::optional<UserRow> find_user_by_email(store::Connection& c, const std::string& email) {
    auto st = c.prepare(std::string("SELECT ") + kUserColumns +
                        " FROM users WHERE email = ? AND removed_at IS NULL");
    st.bind_all(email);
    if (!st.step()) return std::nullopt;
    return read_user(st);
}

// Does not filter on removed_at, so callers that need a usable account must check is_active or
// is_removed themselves.
std::optional<UserRow> find_user_by_id(store::Connection& c, std::int64_t id) {
    auto st = c.prepare(std::string("SELECT ") + kUserColumns + " FROM users WHERE id = ?");
    st.bind_all(id);
    if (!st.step()) return std::nullopt;
    return read_user(st);
}

std::optional<UserRow> find_user_by_subject(store::Connection& c, const std::string& subject) {
    auto st = c.prepare(std::string("SELECT ") + kUserColumns +
                        " FROM users WHERE google_subject = ? AND removed_at IS NULL");
    st.bind_all(subject);
    if (!st.step()) return std::nullopt;
    return read_user(st);
}

bool link_subject(store::Connection& c, std::int64_t user_id, const std::string& subject) {
    // The IS NULL condition makes the check and the write one statement, so two links at once
    // cannot overwrite each other. An unknown user id also changes no row and gives false.
    c.prepare("UPDATE users SET google_subject = ? WHERE id = ? AND google_subject IS NULL")
        .bind_all(subject, user_id)
        .run();
    return c.changes() == 1;
}

// The values are bound by position, in the order of the column list. Columns not named there, such
// as is_active and google_subject, take the table's defaults.
std::int64_t create_user(store::Connection& c, const NewUser& u) {
    auto st = c.prepare(
        "INSERT INTO users (email, full_name, role, org_id, password_hash, color, is_system, "
        "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    st.bind_all(u.email, u.full_name, u.role, u.org_id, u.password_hash, u.color, u.is_system,
                store::now_iso());
    st.run();
    return c.last_insert_id();
}

void release_removed_address(store::Connection& c, const std::string& email) {
    // For id 7 the address gets "removed-7+" in front; the id keeps the new value distinct between
    // accounts. An account that is not removed is left alone, even if it holds this address.
    c.prepare(
         "UPDATE users SET email = 'removed-' || id || '+' || email "
         "WHERE email = ? AND removed_at IS NOT NULL")
        .bind_all(email)
        .run();
}

void set_password_hash(store::Connection& c, std::int64_t user_id, const std::string& hash) {
    c.prepare("UPDATE users SET password_hash = ? WHERE id = ?").bind_all(hash, user_id).run();
}

void set_color(store::Connection& c, std::int64_t user_id,
               const std::optional<std::string>& color) {
    c.prepare("UPDATE users SET color = ? WHERE id = ?").bind_all(color, user_id).run();
}

void touch_last_login(store::Connection& c, std::int64_t user_id) {
    c.prepare("UPDATE users SET last_login_at = ? WHERE id = ?")
        .bind_all(store::now_iso(), user_id)
        .run();
}

bool firm_exists(store::Connection& c, std::int64_t firm_id) {
    auto st = c.prepare("SELECT 1 FROM firms WHERE id = ?");
    st.bind_all(firm_id);
    return st.step();
}

// Absent values are written as null, not left out, so every key is present. The password hash and
// the provider subject are reduced to booleans and do not themselves go into the record.
boost::json::object me_record(const UserRow& u) {
    boost::json::object o;
    o["id"] = std::to_string(u.id);
    o["role"] = u.role;
    if (u.full_name) {
        o["full_name"] = *u.full_name;
    } else {
        o["full_name"] = nullptr;
    }
    o["email"] = u.email;
    if (u.color) {
        o["color"] = *u.color;
    } else {
        o["color"] = nullptr;
    }
    if (u.org_id) {
        o["org_id"] = *u.org_id;
    } else {
        o["org_id"] = nullptr;
    }
    o["google_login"] = u.google_subject.has_value();
    o["password_login"] = u.password_hash.has_value();
    return o;
}

std::string normalise_email(std::string_view raw) {
    // The cast matters: std::isspace is undefined for negative values, which a plain char can hold
    // for non-ASCII bytes.
    while (!raw.empty() && std::isspace(static_cast<unsigned char>(raw.front()))) {
        raw.remove_prefix(1);
    }
    while (!raw.empty() && std::isspace(static_cast<unsigned char>(raw.back()))) {
        raw.remove_suffix(1);
    }
    std::string e(raw);
    std::transform(e.begin(), e.end(), e.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    auto at = e.find('@');
    if (e.size() > 254 || at == std::string::npos || at == 0 || at + 1 >= e.size() ||
        e.find('@', at + 1) != std::string::npos || e.find('.', at) == std::string::npos) {
        return {};
    }
    // The ends are already trimmed, so this refuses whitespace and control characters inside the
    // address.
    for (unsigned char ch : e) {
        if (std::isspace(ch) || std::iscntrl(ch)) return {};
    }
    return e;
}

}  // namespace merid::server::auth
