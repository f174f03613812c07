#include "demo/seed_access.hpp"

#include "demo/store.hpp"

namespace merid::server::demo {

namespace {

constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 24 * kHour;

// When each demo account last signed in; absent: never.
const std::map<std::string, std::int64_t>& last_logins() {
    static const std::map<std::string, std::int64_t> m = {
        {"admin@merid.example", 2 * kHour},
        {"eleanor.whitcombe@whitcombe.example", 20 * 60},
        {"marcus.reyes@whitcombe.example", 3 * kDay},
        {"priya.nandakumar@whitcombe.example", 16 * kDay},
        {"tom.galloway@whitcombe.example", 47 * kDay},
        {"sofia.castellano@castellanobrandt.example", 5 * kHour},
        {"daniel.kessler@castellanobrandt.example", 9 * kDay},
        {"liam.brandt@castellanobrandt.example", 120 * kDay},
    };
    return m;
}

}  // namespace

void seed_access(store::Connection& c, const std::map<std::string, std::int64_t>& user_ids,
                 const std::vector<content::CaseSpec>& cases,
                 const std::vector<std::int64_t>& case_ids) {
    insert_firm(c, "Harrow Lindqvist Pike LLP");
    for (const auto& [email, ago] : last_logins()) {
        if (const auto it = user_ids.find(email); it != user_ids.end())
            set_last_login_ago(c, it->second, ago);
    }
    // A direct grant to one attorney of each firm on a matter of their own firm: the user
    // access page has grants to show, and nobody sees more than their firm already does.
    const std::vector<std::pair<std::string, int>> granted = {
        {"marcus.reyes@whitcombe.example", 0},
        {"sofia.castellano@castellanobrandt.example", 1},
    };
    for (const auto& [email, firm] : granted) {
        const auto user = user_ids.find(email);
        if (user == user_ids.end()) continue;
        for (std::size_t i = cases.size(); i-- > 0;) {
            if (cases[i].firm_index == firm) {
                grant_case_to_user(c, user->second, case_ids[i]);
                break;
            }
        }
    }
}

}  // namespace merid::server::demo
