#pragma once
// The demo portfolio: an enterprise administrator, two defense firms with users of every role,
// an attorney with no cases, and about sixty New York construction-injury cases with real PDF
// documents. Passwords are generated at random and written to initial-credentials.txt (0600).

#include "app/services.hpp"

namespace merid::server::demo {

struct SeedReport {
    bool seeded = false;  // false: the store already held users, nothing was done
    int users = 0;
    int cases = 0;
    int documents = 0;
};

SeedReport seed_demo(app::Services& services, int case_count = 60);

}  // namespace merid::server::demo
