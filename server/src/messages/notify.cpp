/*
 * Picks the people to tell about a new thread message and mails each of them separately.
 * `notify_participants` goes through the active users, keeps those who take part in the thread or
 * are named in the body, and then drops whoever may not see the case. Its own connection stays
 * leased for the whole loop, sending included, so a caller should hand its lease back first.
 */
#include "messages/notify.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "auth/access.hpp"
#include "messages/store.hpp"

namespace merid::server::messages {

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return s;
}

// The @tokens of a body, lower-cased ("@marcus", "@marcus.reyes").
std::set<std::string> mentions_in(const std::string& body) {
    std::set<std::string> out;
    for (size_t i = 0; i < body.size(); ++i) {
        // An '@' right after a letter or digit belongs to an e-mail address and is not a mention.
        if (body[i] != '@' || (i > 0 && std::isalnum(static_cast<unsigned char>(body[i - 1])))) {
            continue;
        }
        size_t j = i + 1;
        // Dots count as token characters, so a sentence's full stop is taken in and stripped
        // below: "@marcus.reyes." gives marcus.reyes.
        while (j < body.size() && (std::isalnum(static_cast<unsigned char>(body[j])) ||
                                   body[j] == '.' || body[j] == '_' || body[j] == '-')) {
            ++j;
        }
        std::string token = lower(body.substr(i + 1, j - i - 1));
        while (!token.empty() && token.back() == '.') token.pop_back();
        if (!token.empty()) out.insert(token);
        i = j;
    }
    return out;
}

// Whole tokens must match one of three forms. Marcus Reyes with the mailbox m.reyes answers to
// m.reyes, marcus and marcus.reyes; a shared first name reaches everyone who has it.
bool mentioned(const Recipient& p, const std::set<std::string>& tokens) {
    const auto local = lower(p.email.substr(0, p.email.find('@')));
    const auto name = lower(p.full_name);
    const auto first = name.substr(0, name.find(' '));
    std::string joined;
    for (char ch : name) joined += ch == ' ' ? '.' : ch;
    return tokens.count(local) || tokens.count(first) || tokens.count(joined);
}

}  // namespace

int notify_participants(app::Services& s, std::int64_t case_id, std::int64_t message_id) {
    auto conn = s.db->lease();
    const auto msg = message_for_mail(*conn, message_id);
    if (!msg) return 0;
    const auto tokens = mentions_in(msg->body);
    const auto participants = thread_participants(*conn, case_id);

    int delivered = 0;
    for (const auto& p : active_users_except(*conn, msg->author_id.value_or(0))) {
        if (!participants.count(p.id) && !(tokens.size() && mentioned(p, tokens))) continue;
        http::Principal who{p.id, p.role, p.org_id, p.email};
        // Applies to participants too: an earlier writer who has lost access gets no mail.
        if (!auth::can_see_case(*conn, who, case_id)) continue;
        util::MailMessage m;
        m.to = p.email;
        m.subject = "[TAR-" + std::to_string(case_id) + "] " + msg->author_name + " wrote on " +
                    msg->case_caption;
        m.body = msg->author_name + " wrote in the case thread of " + msg->case_caption + ":\n\n" +
                 msg->body +
                 "\n\nOpen the case: " + s.app_url("/cases/" + std::to_string(case_id)) + "\n";
        const auto status = s.mailer->send(m);
        if (status == "failed") {
            spdlog::warn("case message {}: mail to user {} failed", message_id, p.id);
        } else {
            ++delivered;
        }
    }
    return delivered;
}

}  // namespace merid::server::messages
