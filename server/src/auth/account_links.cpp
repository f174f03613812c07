/*
 * Issues a set-up link in three steps: store a fresh token, build the address and mail text around
 * it, then record how delivery went. The purpose string steers the text, subject and lifetime
 * together; whatever is not "invite" is treated as a password reset.
 */
#include "auth/account_links.hpp"

#include "auth/links_store.hpp"
#include "http/uri.hpp"

namespace merid::server::auth {

// The lifetimes are spelled out in the text, so they must be changed together with
// kInviteLinkSeconds and kResetLinkSeconds.
std::string setup_mail_text(const std::string& purpose, const std::string& url) {
    if (purpose == "invite") {
        return "You have been invited to Merid Intelligence.\n\n"
               "Open this link to choose your password and finish your account:\n" +
               url + "\n\nThe link works once and expires in 7 days.";
    }
    return "Someone asked to reset the password of your Merid Intelligence account.\n\n"
           "Open this link to choose a new password:\n" +
           url +
           "\n\nThe link works once and expires in one hour. If you did not ask for this, "
           "ignore this message.";
}

std::string setup_url(const app::Services& s, const std::string& token) {
    return s.app_url("/account/setup?token=" + http::url_encode(token));
}

AccountSetup issue_account_link(const app::Services& s, store::Connection& c, const UserRow& user,
                                const std::string& purpose, bool send_email) {
    std::string token;
    {
        // Voiding and creating commit together, so a failure between them leaves the earlier links
        // usable. The commit comes before mailing, so the transaction is not held open while mail
        // is sent and a mailed token is already stored.
        store::Transaction tx(c);
        void_links(c, user.id);
        token = create_link(c, user.id, purpose,
                            purpose == "invite" ? kInviteLinkSeconds : kResetLinkSeconds);
        tx.commit();
    }
    AccountSetup out;
    out.url = setup_url(s, token);
    out.email_text = setup_mail_text(purpose, out.url);
    out.delivery_status = "not_sent";
    if (send_email) {
        const char* subject =
            purpose == "invite" ? "Your Merid Intelligence account" : "Reset your Merid password";
        out.delivery_status = s.mailer->send({user.email, subject, out.email_text});
    }
    set_link_delivery(c, token, out.delivery_status);
    return out;
}

}  // namespace merid::server::auth
