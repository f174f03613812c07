/*
 * Reads and writes firms, account fields and case grants with prepared SQL on the caller's
 * connection. Nothing here opens a transaction, so a caller combining several writes must hold
 * one. Permission rules, such as keeping one administrator, are left to the caller too. Firm reads
 * share one SELECT and one row reader, and both kinds of grant save go through the same set
 * comparison, so a change to either shared piece affects each of its users.
 */
#include "admin/access_store.hpp"

#include <set>

#include "admin/store.hpp"
#include "store/row.hpp"

namespace merid::server::admin {

namespace {

// The counts are subqueries and not joins because joining both tables would multiply them: 3
// members and 4 cases would count as 12. The text stops after FROM so that callers can append
// WHERE or ORDER BY, and read_firm depends on the column aliases.
constexpr const char* kFirmSelect =
    "SELECT f.id, f.name, f.is_active, "
    "(SELECT count(*) FROM users u WHERE u.org_id = f.id AND u.is_active = 1 "
    "AND u.removed_at IS NULL) AS member_count, "
    "(SELECT count(*) FROM firm_case_grants g WHERE g.firm_id = f.id) AS case_count "
    "FROM firms f";

Firm read_firm(const store::Row& row) {
    Firm f;
    f.id = row.integer("id");
    f.name = row.text("name");
    f.is_active = row.flag("is_active");
    f.member_count = row.integer("member_count");
    f.case_count = row.integer("case_count");
    return f;
}

// Expects a statement that is bound but not yet stepped, with the id as its first column.
std::vector<std::int64_t> ids_of(store::Statement& st) {
    std::vector<std::int64_t> out;
    while (st.step()) out.push_back(st.get_int(0));
    return out;
}

// Shared by both grant tables: the table and its owner column are fixed names, never input.
GrantChange replace_grants(store::Connection& c, const std::string& table,
                           const std::string& owner_column, std::int64_t owner,
                           const std::vector<std::int64_t>& ids) {
    // Compares the stored set with the wanted one and touches only the difference. With 1, 2, 3
    // stored and 2, 3, 5 wanted, it deletes 1, inserts 5 and returns added 1, removed 1; the rows
    // for 2 and 3 stay untouched.
    auto st = c.prepare("SELECT case_id FROM " + table + " WHERE " + owner_column + " = ?");
    st.bind_all(owner);
    const auto before = ids_of(st);
    const std::set<std::int64_t> old_set(before.begin(), before.end());
    const std::set<std::int64_t> new_set(ids.begin(), ids.end());
    GrantChange g;
    auto del =
        c.prepare("DELETE FROM " + table + " WHERE " + owner_column + " = ? AND case_id = ?");
    for (auto id : old_set) {
        if (new_set.count(id)) continue;
        del.bind_all(owner, id);
        del.run();
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so the
        // reset has to come before the next id is bound.
        del.reset();
        ++g.removed;
    }
    auto ins = c.prepare("INSERT INTO " + table + " (" + owner_column + ", case_id) VALUES (?, ?)");
    for (auto id : new_set) {
        if (old_set.count(id)) continue;
        ins.bind_all(owner, id);
        ins.run();
        ins.reset();
        ++g.added;
    }
    return g;
}

}  // namespace

std::vector<Firm> list_firms(store::Connection& c) {
    // The id breaks ties between names that differ only in letter case, which keeps the order
    // stable between calls.
    auto st = c.prepare(std::string(kFirmSelect) + " ORDER BY lower(f.name), f.id");
    const store::Row row(st);
    std::vector<Firm> out;
    while (st.step()) out.push_back(read_firm(row));
    return out;
}

std::optional<Firm> find_firm(store::Connection& c, std::int64_t firm_id) {
    auto st = c.prepare(std::string(kFirmSelect) + " WHERE f.id = ?");
    st.bind_all(firm_id);
    const store::Row row(st);
    if (!st.step()) return std::nullopt;
    return read_firm(row);
}

Result<Firm> create_firm(store::Connection& c, const std::string& name) {
    auto taken = c.prepare("SELECT 1 FROM firms WHERE lower(name) = lower(?)");
    taken.bind_all(name);
    // Looks for the name before inserting, so nothing has been written when the conflict is
    // returned.
    if (taken.step()) return Error{Errc::Conflict, "A firm with that name already exists."};
    c.prepare("INSERT INTO firms (name, is_active, created_at) VALUES (?, 1, ?)")
        .bind_all(name, store::now_iso())
        .run();
    // Reads the new row back to fill in the counts as well. The dereference relies on the insert
    // just made on this connection, so no other insert may come between the two.
    return *find_firm(c, c.last_insert_id());
}

std::optional<DirectoryUser> find_listed_user(store::Connection& c, std::int64_t user_id) {
    auto st = c.prepare(std::string("SELECT ") + kDirectoryColumns +
                        " FROM users u WHERE u.id = ? AND u.removed_at IS NULL");
    st.bind_all(user_id);
    const store::Row row(st);
    // A removed account gives nullopt just as an unknown id does.
    if (!st.step()) return std::nullopt;
    return read_directory_user(row);
}

std::int64_t other_active_admins(store::Connection& c, std::int64_t user_id) {
    auto st = c.prepare(
        "SELECT count(*) FROM users WHERE role = 'admin' AND is_active = 1 AND removed_at IS NULL "
        "AND id <> ?");
    st.bind_all(user_id);
    // The result of step is not checked because count(*) without grouping yields exactly one row,
    // even when no administrator matches.
    st.step();
    return st.get_int(0);
}

void set_user_role(store::Connection& c, std::int64_t user_id, const std::string& role) {
    c.prepare("UPDATE users SET role = ? WHERE id = ?").bind_all(role, user_id).run();
}

void set_user_firm(store::Connection& c, std::int64_t user_id, std::optional<std::int64_t> firm) {
    c.prepare("UPDATE users SET org_id = ? WHERE id = ?").bind_all(firm, user_id).run();
}

void set_user_active(store::Connection& c, std::int64_t user_id, bool active) {
    c.prepare("UPDATE users SET is_active = ? WHERE id = ?").bind_all(active, user_id).run();
}

// Clears the hash only; ending the sessions and voiding the links is up to the caller.
void clear_password(store::Connection& c, std::int64_t user_id) {
    c.prepare("UPDATE users SET password_hash = NULL WHERE id = ?").bind_all(user_id).run();
}

int drop_unseen_assignments(store::Connection& c, std::int64_t user_id) {
    // With assignments on cases 4, 5 and 6, a direct grant for 4 and a firm grant for 5, only 6 is
    // deleted and the result is 1. A user without a firm matches nothing in the join, so only
    // direct grants protect an assignment.
    c.prepare(
         "DELETE FROM case_assignments WHERE user_id = ? "
         "AND case_id NOT IN (SELECT case_id FROM user_case_grants WHERE user_id = ?) "
         "AND case_id NOT IN (SELECT g.case_id FROM firm_case_grants g "
         "JOIN users u ON u.org_id = g.firm_id WHERE u.id = ?)")
        .bind_all(user_id, user_id, user_id)
        .run();
    return c.changes();
}

// Three statements that belong together, so the caller's transaction is what prevents a
// half-removed account. Setting removed_at is what hides the account from the queries that test it
// for NULL.
void mark_removed(store::Connection& c, std::int64_t user_id) {
    c.prepare(
         "UPDATE users SET removed_at = ?, is_active = 0, password_hash = NULL, "
         "google_subject = NULL WHERE id = ?")
        .bind_all(store::now_iso(), user_id)
        .run();
    c.prepare("DELETE FROM user_case_grants WHERE user_id = ?").bind_all(user_id).run();
    c.prepare("DELETE FROM case_assignments WHERE user_id = ?").bind_all(user_id).run();
}

std::vector<std::int64_t> user_grants(store::Connection& c, std::int64_t user_id) {
    auto st = c.prepare("SELECT case_id FROM user_case_grants WHERE user_id = ? ORDER BY case_id");
    st.bind_all(user_id);
    return ids_of(st);
}

std::vector<std::int64_t> firm_grants(store::Connection& c, std::int64_t firm_id) {
    auto st = c.prepare("SELECT case_id FROM firm_case_grants WHERE firm_id = ? ORDER BY case_id");
    st.bind_all(firm_id);
    return ids_of(st);
}

std::vector<std::int64_t> unknown_case_ids(store::Connection& c,
                                           const std::vector<std::int64_t>& ids) {
    auto st = c.prepare("SELECT 1 FROM cases WHERE id = ?");
    std::vector<std::int64_t> out;
    for (auto id : ids) {
        st.bind_all(id);
        // A step without a row means no such case. The one statement is reset after each id so
        // that it can be bound again.
        if (!st.step()) out.push_back(id);
        st.reset();
    }
    return out;
}

GrantChange replace_user_grants(store::Connection& c, std::int64_t user_id,
                                const std::vector<std::int64_t>& ids) {
    return replace_grants(c, "user_case_grants", "user_id", user_id, ids);
}

GrantChange replace_firm_grants(store::Connection& c, std::int64_t firm_id,
                                const std::vector<std::int64_t>& ids) {
    return replace_grants(c, "firm_case_grants", "firm_id", firm_id, ids);
}

}  // namespace merid::server::admin
