#pragma once
// Users: lookup, creation, password and colour changes, and the me record.

#include <boost/json.hpp>
#include <cstdint>
#include <optional>
#include <string>

#include "store/database.hpp"

namespace merid::server::auth {

struct UserRow {
    std::int64_t id = 0;
    std::string email;
    std::optional<std::string> full_name;
    std::string role;
    std::optional<std::int64_t> org_id;
    std::optional<std::string> color;
    std::optional<std::string> password_hash;
    std::optional<std::string> google_subject;
    bool is_active = true;
    bool is_system = false;
    std::optional<std::string> last_login_at;
    bool is_removed = false;  // removed by an administrator: kept only as an author
};

struct NewUser {
    std::string email;  // lower-cased by the caller
    std::optional<std::string> full_name;
    std::string role;
    std::optional<std::int64_t> org_id;
    std::optional<std::string> password_hash;
    std::optional<std::string> color;
    bool is_system = false;
};

// The account holding the address; a removed account no longer holds one.
std::optional<UserRow> find_user_by_email(store::Connection& c, const std::string& email);
std::optional<UserRow> find_user_by_id(store::Connection& c, std::int64_t id);
// The account linked to an identity-provider subject (a removed account holds none).
std::optional<UserRow> find_user_by_subject(store::Connection& c, const std::string& subject);
// Links the subject to an account that has none yet; false when it already had one.
bool link_subject(store::Connection& c, std::int64_t user_id, const std::string& subject);
std::int64_t create_user(store::Connection& c, const NewUser& u);
// Gives a removed account's address up (the account keeps a derived one), so a new account may
// be created with it.
void release_removed_address(store::Connection& c, const std::string& email);
void set_password_hash(store::Connection& c, std::int64_t user_id, const std::string& hash);
void set_color(store::Connection& c, std::int64_t user_id, const std::optional<std::string>& color);
void touch_last_login(store::Connection& c, std::int64_t user_id);
bool firm_exists(store::Connection& c, std::int64_t firm_id);

// The me record: id (as text), role, full_name, email, color, org_id, google_login,
// password_login.
boost::json::object me_record(const UserRow& u);

// Lower-cases and trims an address; empty when it is not shaped like one.
std::string normalise_email(std::string_view raw);

}  // namespace merid::server::auth
