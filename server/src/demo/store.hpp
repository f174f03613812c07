#pragma once
// The demo seed's writes. Every function runs inside the seed's one transaction.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "demo/content/portfolio.hpp"
#include "store/database.hpp"

namespace merid::server::demo {

// True when the store holds no users yet (the seed runs only then).
bool store_is_empty(store::Connection& c);

std::int64_t insert_firm(store::Connection& c, const std::string& name);

// The case with its counsel and coverages (the named insured's, and a tender to the
// subcontractor's carrier when there is one); `details_json` goes to the case details.
std::int64_t insert_case(store::Connection& c, const content::CaseSpec& spec,
                         const std::string& details_json);

void grant_case_to_firm(store::Connection& c, std::int64_t firm_id, std::int64_t case_id);
void grant_case_to_user(store::Connection& c, std::int64_t user_id, std::int64_t case_id);
// Sets the account's last sign-in to the given number of seconds ago.
void set_last_login_ago(store::Connection& c, std::int64_t user_id, std::int64_t seconds);
void assign(store::Connection& c, std::int64_t case_id, std::int64_t user_id,
            const std::string& role);

// Queues the document's processing job as batch work; `first` puts it ahead of every other
// waiting job (the seed runs those itself before the service starts).
void queue_processing(store::Connection& c, std::int64_t case_id, std::int64_t document_id,
                      bool first = false);

// A thread message written `days_ago` days back.
std::int64_t add_message(store::Connection& c, std::int64_t case_id, std::int64_t author,
                         const std::string& body, std::int64_t days_ago);

// Sets the user's read position in the case's thread.
void mark_read_up_to(store::Connection& c, std::int64_t user, std::int64_t case_id,
                     std::int64_t message_id);

struct SeedNote {
    std::int64_t case_id = 0;
    std::int64_t author = 0;
    std::string author_name;
    std::optional<std::string> author_color;
    std::string content;
    std::optional<std::string> tag;
    std::int64_t days_ago = 0;
    std::optional<std::string> source_conversation_id;
    std::optional<std::string> source_message_id;
};
void add_note(store::Connection& c, const SeedNote& n);

}  // namespace merid::server::demo

namespace merid::server::demo {

// Moves the waiting jobs of the cases ahead of every other job (the seed runs them itself).
void put_cases_first(store::Connection& c, const std::vector<std::int64_t>& case_ids);
// Jobs of the cases still queued or running.
std::int64_t open_jobs_of(store::Connection& c, const std::vector<std::int64_t>& case_ids);

}  // namespace merid::server::demo
