#pragma once
// The demo's intake: two folders under the server's intake root (a new claimant's papers, and
// one case's folder holding a copy of a document on file, a different version of another, a
// letter about another case, a spreadsheet, a scan and a file over the size limit), and intake
// holds of every status.

#include <cstdint>
#include <vector>

#include "app/services.hpp"
#include "demo/content/portfolio.hpp"
#include "store/database.hpp"

namespace merid::server::demo {

struct IntakeSeed {
    int folders = 0;
    int holds = 0;
};

// `case_ids` in the order of `cases`; `owner` is the first firm's attorney the holds came from.
IntakeSeed seed_intake(app::Services& s, store::Connection& c,
                       const std::vector<content::CaseSpec>& cases,
                       const std::vector<std::int64_t>& case_ids, std::int64_t owner);

}  // namespace merid::server::demo
