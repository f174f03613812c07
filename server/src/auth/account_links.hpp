#pragma once
// Account links as a person receives them: the address of the set-up page with the link's
// token, the mail text that carries it, and its delivery.

#include <string>

#include "app/services.hpp"
#include "auth/users_store.hpp"
#include "store/database.hpp"

namespace merid::server::auth {

// The mail text of an invitation ("invite") or a password reset ("password_reset").
std::string setup_mail_text(const std::string& purpose, const std::string& url);

// The set-up page address for a link token.
std::string setup_url(const app::Services& s, const std::string& token);

struct AccountSetup {
    std::string delivery_status;  // "sent" when mailed, else why not ("not_sent", …)
    std::string url;
    std::string email_text;
};

// Voids the user's earlier unused links and issues a new one, mailing it when asked.
AccountSetup issue_account_link(const app::Services& s, store::Connection& c, const UserRow& user,
                                const std::string& purpose, bool send_email);

}  // namespace merid::server::auth
