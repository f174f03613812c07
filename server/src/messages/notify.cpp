#include "messages/notify.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "auth/access.hpp"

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
        if (body[i] != '@' || (i > 0 && std::isalnum(static_cast<unsigned char>(body[i - 1])))) {
            continue;
        }
        size_t j = i + 1;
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

struct Person {
    std::int64_t id;
    std::string email, full_name, role;
    std::optional<std::int64_t> org_id;
};

bool mentioned(const Person& p, const std::set<std::string>& tokens) {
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
    auto msg = conn->prepare(
        "SELECT m.author_id, m.body, coalesce(u.full_name, 'Someone'), c.case_caption "
        "FROM case_messages m JOIN cases c ON c.id = m.case_id "
        "LEFT JOIN users u ON u.id = m.author_id WHERE m.id = ?");
    msg.bind(1, message_id);
    if (!msg.step()) return 0;
    const auto author = msg.is_null(0) ? 0 : msg.get_int(0);
    const auto body = msg.get_text(1);
    const auto author_name = msg.get_text(2);
    const auto caption = msg.get_text(3);
    const auto tokens = mentions_in(body);

    std::vector<Person> people;
    auto st = conn->prepare(
        "SELECT id, email, full_name, role, org_id FROM users WHERE is_active = 1 AND id != ?");
    st.bind(1, author);
    while (st.step()) {
        Person p{st.get_int(0), st.get_text(1), st.get_text(2), st.get_text(3), std::nullopt};
        if (!st.is_null(4)) p.org_id = st.get_int(4);
        people.push_back(std::move(p));
    }
    std::set<std::int64_t> participants;
    auto part = conn->prepare(
        "SELECT user_id FROM case_assignments WHERE case_id = ? UNION "
        "SELECT author_id FROM case_messages WHERE case_id = ? AND author_id IS NOT NULL");
    part.bind_all(case_id, case_id);
    while (part.step()) participants.insert(part.get_int(0));

    int delivered = 0;
    for (const auto& p : people) {
        if (!participants.count(p.id) && !(tokens.size() && mentioned(p, tokens))) continue;
        http::Principal who{p.id, p.role, p.org_id, p.email};
        if (!auth::can_see_case(*conn, who, case_id)) continue;
        util::MailMessage m;
        m.to = p.email;
        m.subject = "[TAR-" + std::to_string(case_id) + "] " + author_name + " wrote on " + caption;
        m.body = author_name + " wrote in the case thread of " + caption + ":\n\n" + body +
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
