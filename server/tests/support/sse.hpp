/*
 * Cuts a complete event stream at its blank lines, parses the blocks that carry a name and data,
 * and looks them up by name.
 */
#pragma once
// Reads a server-sent event body into its events (name and JSON record), in order.

#include <boost/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace merid::test {

struct Events {
    std::vector<std::pair<std::string, boost::json::object>> all;
    // Returns the first match; the pointer is valid while `all` is unchanged.
    const boost::json::object* find(const std::string& name) const {
        for (const auto& [n, d] : all) {
            if (n == name) return &d;
        }
        return nullptr;
    }
    std::size_t count(const std::string& name) const {
        std::size_t n = 0;
        for (const auto& e : all) n += e.first == name;
        return n;
    }
};

// In "event: done\ndata: {}" the data marker is at 11, so the name is the 4 characters from 7 and
// the JSON starts at 18. A last block without its blank line is dropped.
inline Events parse_sse(const std::string& body) {
    Events ev;
    std::size_t start = 0;
    while (true) {
        auto end = body.find("\n\n", start);
        if (end == std::string::npos) break;
        const auto block = body.substr(start, end - start);
        start = end + 2;
        auto e = block.find("event: ");
        auto d = block.find("\ndata: ");
        if (e != 0 || d == std::string::npos) continue;
        ev.all.emplace_back(block.substr(7, d - 7),
                            boost::json::parse(block.substr(d + 7)).as_object());
    }
    return ev;
}

}  // namespace merid::test
