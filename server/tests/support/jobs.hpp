#pragma once
// Waits until the test server's background jobs have all finished. Work scheduled for more than
// an hour ahead (an export's link expiry) and the submissions' housekeeping, which waits for its
// next round for good, are not background work in progress.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "store/database.hpp"
#include "support/server_process.hpp"

namespace merid::test {

inline void wait_for_jobs(const ServerProcess& server, int tenths = 600) {
    merid::server::store::Connection c(server.data_dir() / "merid.sqlite3");
    for (int i = 0; i < tenths; ++i) {
        auto st = c.prepare(
            "SELECT count(*) FROM jobs WHERE (state = 'running' OR (state = 'queued' AND "
            "(not_before IS NULL OR not_before <= ?))) AND kind <> 'submissions.housekeeping'");
        st.bind(1, merid::server::store::iso_from_now(3600));
        st.step();
        if (st.get_int(0) == 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    FAIL() << "background jobs did not finish";
}

}  // namespace merid::test
