// The gateway's search_documents tool against the assistant's own retrieval for the same
// question, user and case, alternating on one connection to a seeded store: the assistant's path
// is resolve_scope + gather_context as a chat answer runs it; the tool's is its whole run (the
// same retrieval plus the passages' JSON). Prints p50/p95 of each and the ratio of the p50s.
//   merid-bench-gateway-search <store file> <user id> <role> <firm id or 0> <case id> <query>
//                              [iterations]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "agents/tools.hpp"
#include "app/services.hpp"
#include "chat/context.hpp"
#include "chat/scope.hpp"
#include "store/database.hpp"

using namespace merid::server;
namespace json = boost::json;

namespace {

class Discard : public chat::EventSink {
public:
    bool emit(const std::string&, const json::object&) override { return true; }
};

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 7) {
        std::fprintf(stderr,
                     "usage: %s <store> <user id> <role> <firm id or 0> <case id> <query> [n]\n",
                     argv[0]);
        return 2;
    }
    store::Connection conn(argv[1]);
    http::Principal who;
    who.user_id = std::atoll(argv[2]);
    who.role = argv[3];
    if (std::atoll(argv[4]) > 0) who.org_id = std::atoll(argv[4]);
    const std::int64_t case_id = std::atoll(argv[5]);
    const std::string query = argv[6];
    const int n = argc > 7 ? std::atoi(argv[7]) : 400;

    const agents::Tool* search = nullptr;
    for (const auto& t : agents::tools()) {
        if (t.name == "search_documents") search = &t;
    }
    app::Services services;
    agents::ToolContext ctx{services, conn, who};
    const json::object args{{"query", query}, {"case_id", case_id}, {"limit", 5}};

    chat::ChatRequest r;
    r.query = query;
    r.scope = "within_case";
    r.case_id = case_id;
    Discard sink;

    std::vector<double> assistant, tool;
    std::size_t passages_a = 0, passages_t = 0;
    using clock = std::chrono::steady_clock;
    for (int i = 0; i < n + 20; ++i) {
        const auto t0 = clock::now();
        auto scope = chat::resolve_scope(conn, who, r);
        if (!scope) return std::fprintf(stderr, "case not visible\n"), 1;
        const auto context = chat::gather_context(conn, who, r, *scope, sink);
        const auto t1 = clock::now();
        const auto found = search->run(ctx, args);
        const auto t2 = clock::now();
        if (i < 20) continue;  // warm-up
        passages_a = context->passages.size();
        passages_t = found.at("passages").as_array().size();
        assistant.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        tool.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    const double a50 = percentile(assistant, 0.5), t50 = percentile(tool, 0.5);
    std::printf(
        "RESULT assistant_p50_ms=%.3f assistant_p95_ms=%.3f tool_p50_ms=%.3f "
        "tool_p95_ms=%.3f ratio=%.3f passages_assistant=%zu passages_tool=%zu n=%d\n",
        a50, percentile(assistant, 0.95), t50, percentile(tool, 0.95), a50 > 0 ? t50 / a50 : 0.0,
        passages_a, passages_t, n);
    return 0;
}
