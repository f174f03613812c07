#pragma once
// Small helpers of the docket tests: reading a docket answer, waiting for durable work, and
// looking at the store the test server writes.

#include <boost/json.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "store/database.hpp"

namespace merid::test {

inline boost::json::object read_json_file(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    return boost::json::parse(ss.str()).as_object();
}

// Polls until `done` holds, for at most `seconds`.
inline bool eventually(const std::function<bool()>& done, int seconds = 90) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

// The first entry of a docket answer with this document name.
inline std::optional<boost::json::object> entry_named(const boost::json::object& docket,
                                                      const std::string& name) {
    for (const auto& e : docket.at("entries").as_array()) {
        const auto& n = e.at("document_name");
        if (n.is_string() && n.as_string() == name) return e.as_object();
    }
    return std::nullopt;
}

inline bool document_is_queryable(merid::server::store::Connection& c, std::int64_t id) {
    auto st = c.prepare(
        "SELECT has_chunks FROM documents WHERE id = ? AND operational_state NOT IN "
        "('active', 'pending_runnable')");
    st.bind(1, id);
    return st.step() && st.get_int(0) == 1;
}

inline std::int64_t count_rows(merid::server::store::Connection& c, const std::string& table) {
    auto st = c.prepare("SELECT count(*) FROM " + table);
    st.step();
    return st.get_int(0);
}

}  // namespace merid::test
