#pragma once
// The store side of access management: firms, account changes made by an administrator, and
// the case grants of firms and users. Callers hold a store::Transaction around changes that
// must land together.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "admin/access_records.hpp"
#include "admin/directory.hpp"
#include "store/database.hpp"
#include "util/result.hpp"

namespace merid::server::admin {

// Every firm by name, with its active members and granted cases counted now.
std::vector<Firm> list_firms(store::Connection& c);
std::optional<Firm> find_firm(store::Connection& c, std::int64_t firm_id);
// Conflict when a firm of that name exists in any letter case.
Result<Firm> create_firm(store::Connection& c, const std::string& name);

// The directory entry of an account that has not been removed.
std::optional<DirectoryUser> find_listed_user(store::Connection& c, std::int64_t user_id);

// Active administrators other than the given account.
std::int64_t other_active_admins(store::Connection& c, std::int64_t user_id);

void set_user_role(store::Connection& c, std::int64_t user_id, const std::string& role);
void set_user_firm(store::Connection& c, std::int64_t user_id, std::optional<std::int64_t> firm);
void set_user_active(store::Connection& c, std::int64_t user_id, bool active);
void clear_password(store::Connection& c, std::int64_t user_id);

// Drops the account's case assignments on cases that neither its firm (as it is now) nor a
// direct grant lets it see; returns how many went.
int drop_unseen_assignments(store::Connection& c, std::int64_t user_id);

// Soft removal: the row stays as the author of notes, messages and corrections, but the account
// is inactive, marked removed, holds no password, identity link, grant or assignment.
void mark_removed(store::Connection& c, std::int64_t user_id);

// Case ids granted to the user directly / to the firm, ascending.
std::vector<std::int64_t> user_grants(store::Connection& c, std::int64_t user_id);
std::vector<std::int64_t> firm_grants(store::Connection& c, std::int64_t firm_id);

// The ids among `ids` that name no case, in the order given.
std::vector<std::int64_t> unknown_case_ids(store::Connection& c,
                                           const std::vector<std::int64_t>& ids);

// Replace the whole grant set (ids distinct) and count what changed.
GrantChange replace_user_grants(store::Connection& c, std::int64_t user_id,
                                const std::vector<std::int64_t>& ids);
GrantChange replace_firm_grants(store::Connection& c, std::int64_t firm_id,
                                const std::vector<std::int64_t>& ids);

}  // namespace merid::server::admin
