/*
 * Checks whether each active silo can answer a lookup and reports the result to administrators.
 * For every active silo, probe_silos gathers its material, runs a small retrieval over the indexed
 * part, and derives the timing, the ok flag and at most one warning from that. The route runs the
 * probes afresh on each request, on one leased connection, and adds the totals.
 */
#include "admin/silo_health.hpp"

#include <chrono>

#include "admin/silo_health_store.hpp"
#include "chat/retrieve.hpp"
#include "chat/silos.hpp"
#include "http/json.hpp"

namespace merid::server::admin {

namespace json = boost::json;

namespace {

constexpr const char* kConnector = "local index (SQLite FTS5)";

// Gives "1 document" but "0 documents" and "2 documents".
std::string documents_phrase(std::int64_t n) {
    return std::to_string(n) + (n == 1 ? " document" : " documents");
}

}  // namespace

void tag_invoke(json::value_from_tag, json::value& jv, const SiloProbe& p) {
    json::object o;
    o["slug"] = p.slug;
    o["connector"] = p.connector;
    o["ok"] = p.ok;
    o["detail"] = json::object{
        {"documents", p.documents}, {"passages", p.passages}, {"latency_ms", p.latency_ms}};
    // An empty warning is sent as null, so a client can test for null instead of an empty text.
    o["warning"] = p.warning.empty() ? json::value(nullptr) : json::value(p.warning);
    jv = std::move(o);
}

std::vector<SiloProbe> probe_silos(store::Connection& c) {
    std::vector<SiloProbe> out;
    for (const auto& silo : chat::silos()) {
        if (!silo.active) continue;
        SiloProbe p;
        p.slug = silo.slug;
        p.connector = kConnector;
        // The clock covers gathering the material as well as the retrieval, and a steady clock is
        // used so that a change of the system time cannot distort the figure.
        const auto started = std::chrono::steady_clock::now();
        const auto material = silo_material(c, silo.document_types);
        // The silo's own description is the question: the lookup the assistant would make for
        // a question about this material.
        chat::RetrieveOptions options;
        // The probe only needs to learn whether anything is found, so a few candidates are enough.
        options.keep = 3;
        options.per_document = 1;
        const auto found =
            material.indexed.empty()
                ? std::vector<chat::Candidate>{}
                : chat::retrieve(c, chat::expand_terms(chat::query_terms(silo.description)),
                                 material.indexed, options);
        // The cast truncates to whole milliseconds, so 2.9 ms is reported as 2 and a very quick
        // probe as 0.
        p.latency_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - started)
                           .count();
        p.documents = material.documents;
        p.passages = material.passages;
        p.ok = !found.empty();
        // The order decides which warning is given, from the broadest cause to the narrowest. A
        // warning does not mean failure: with 5 documents of which 2 are not indexed, the probe
        // can still find a passage, so ok is true and the warning names the 2.
        if (material.documents == 0) {
            p.warning = "No material: no documents of its types are on file.";
        } else if (material.not_indexed > 0) {
            p.warning = documents_phrase(material.not_indexed) + " of its types not yet indexed.";
        } else if (!p.ok) {
            p.warning = "Its index holds no passage that answers the probe question.";
        }
        out.push_back(std::move(p));
    }
    return out;
}

void register_silo_health_routes(http::Router& r, app::Services& s) {
    r.add(http::Method::Get, "/api/admin/silos/health",
          http::Access::only({http::Role::Admin}, http::Scope::Operator), [&s](http::Request&) {
              auto conn = s.db->lease();
              const auto probes = probe_silos(*conn);
              std::int64_t healthy = 0;
              json::array silos;
              for (const auto& p : probes) {
                  // Counts by the ok flag alone, so a silo with a warning can still be among the
                  // healthy ones.
                  healthy += p.ok ? 1 : 0;
                  silos.push_back(json::value_from(p));
              }
              return http::json_reply(
                  200, json::object{{"checked", static_cast<std::int64_t>(probes.size())},
                                    {"healthy", healthy},
                                    {"silos", std::move(silos)}});
          });
}

}  // namespace merid::server::admin
