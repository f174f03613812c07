#pragma once
// The demo portfolio's working history: notes, thread messages with some left unread, and the
// activity events of the documents that arrived.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "demo/content/portfolio.hpp"
#include "store/database.hpp"

namespace merid::server::demo {

struct SeededCase {
    const content::CaseSpec* spec;
    std::int64_t id;
    std::vector<std::int64_t> attorneys;  // the firm's attorneys, lead first
};

struct SeededDocument {
    std::int64_t case_id;
    std::int64_t id;
    std::string filename;
};

struct ActivityReport {
    int notes = 0;
    int messages = 0;
    int events = 0;
};

// Writes the history inside the caller's transaction. `colors` maps user id to colour name.
ActivityReport seed_activity(store::Connection& c, const std::vector<SeededCase>& cases,
                             const std::vector<SeededDocument>& documents,
                             const std::map<std::int64_t, std::string>& names,
                             const std::map<std::int64_t, std::string>& colors);

}  // namespace merid::server::demo
