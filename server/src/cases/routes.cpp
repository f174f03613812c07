/*
 * Serves the case routes: listing the cases a user may see, reading or correcting one record,
 * deciding its priority and counting what arrived since its briefing. Handlers check their input,
 * lease a connection and leave the SQL to the store functions. For a single case, access is
 * settled before its record is read or changed, by visible_case_id or by a find_case limited to
 * the caller. The list alone goes through ListCache, which concurrent requests share, and it has
 * to read the write generation before it reads the store.
 */
#include "cases/routes.hpp"

#include "auth/access.hpp"
#include "cases/corrections.hpp"
#include "cases/detail.hpp"
#include "cases/store.hpp"
#include "http/errors.hpp"
#include "http/json.hpp"
#include "http/params.hpp"
#include "store/generation.hpp"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace merid::server::cases {

using http::Request;
using http::Response;
using http::Role;
namespace json = boost::json;

namespace {

constexpr std::int64_t kMaxListLimit = 10000;
constexpr const char* kCaseNotFound = "Case not found";

// Case list answers kept per user for the store generation they were read at, so an unchanged
// portfolio is sent again as it was, without reading the store (a write anywhere moves the
// generation on). An answer is handed back only to
// the same user with the same role, firm and query, and only while the generation has not moved.
class ListCache {
public:
    struct Key {
        std::int64_t user_id = 0;
        std::string role;
        std::optional<std::int64_t> org_id;
        CaseListFilter filter;

        // Has to compare every filter field that changes the answer. If `county` were left out, a
        // list for one county could be sent in reply to a request for another.
        bool operator==(const Key& o) const {
            return user_id == o.user_id && role == o.role && org_id == o.org_id &&
                   filter.limit == o.filter.limit && filter.search == o.filter.search &&
                   filter.county == o.filter.county && filter.case_stage == o.filter.case_stage &&
                   filter.include_skeleton == o.filter.include_skeleton;
        }
    };

    // The store's write generation; the watch opens on the store file at the first call.
    std::uint64_t generation(const std::filesystem::path& file) {
        // Concurrent first requests wait here until one of them has opened the watch. Later calls
        // ignore `file`, so the cache serves a single store.
        std::call_once(watch_opened_, [&] { watch_ = std::make_unique<store::WriteWatch>(file); });
        return watch_->generation();
    }

    // The returned pointer shares ownership of the body, so a response still being sent keeps its
    // bytes even if another request replaces or clears the entry meanwhile.
    std::shared_ptr<const std::string> find(const Key& key, std::uint64_t generation) {
        const std::lock_guard lock(mutex_);
        const auto it = entries_.find(key.user_id);
        if (it == entries_.end() || it->second.generation != generation || !(it->second.key == key))
            return nullptr;
        return it->second.body;
    }

    // Holds one answer per user, so a second query by the same user replaces the first. A body
    // above the entry limit is not kept, and whatever the user had stays; find still checks its
    // generation and key.
    void keep(Key key, std::uint64_t generation, std::shared_ptr<const std::string> body) {
        if (body->size() > kMaxEntryBytes) return;
        const std::lock_guard lock(mutex_);
        if (const auto it = entries_.find(key.user_id); it != entries_.end()) {
            // The replaced body must leave the total before the size check below, or it would be
            // counted twice.
            bytes_ -= it->second.body->size();
            entries_.erase(it);
        }
        // Drops everything rather than choosing what to evict. With 60 MiB kept, a new 6 MiB body
        // would make 66, above the limit of 64, so the map is cleared and the total restarts at 6.
        if (bytes_ + body->size() > kMaxBytes) {
            entries_.clear();
            bytes_ = 0;
        }
        bytes_ += body->size();
        const auto user = key.user_id;
        entries_.insert_or_assign(user, Entry{std::move(key), generation, std::move(body)});
    }

private:
    static constexpr std::size_t kMaxEntryBytes = 8u << 20;
    static constexpr std::size_t kMaxBytes = 64u << 20;

    struct Entry {
        Key key;
        std::uint64_t generation = 0;
        std::shared_ptr<const std::string> body;
    };

    std::once_flag watch_opened_;
    std::unique_ptr<store::WriteWatch> watch_;
    std::mutex mutex_;
    std::unordered_map<std::int64_t, Entry> entries_;
    // Sum of the body sizes in `entries_`, changed together with the map under `mutex_`. Keys and
    // map overhead aren't counted.
    std::size_t bytes_ = 0;
};

// The empty string only sets up the response. The bytes travel in `shared_body`, so a kept list
// isn't copied for each request that gets it.
Response shared_json(std::shared_ptr<const std::string> body) {
    Response r = http::json_response(200, std::string());
    r.shared_body = std::move(body);
    return r;
}

Response list(app::Services& s, ListCache& cache, Request& req) {
    ListCache::Key key;
    auto& f = key.filter;
    f.limit = http::query_int(req, "limit", 500, 1, kMaxListLimit);
    f.search = http::query_text(req, "search");
    f.county = http::query_text(req, "county");
    f.case_stage = http::query_text(req, "case_stage");
    f.include_skeleton = http::query_flag(req, "include_skeleton", false);
    key.user_id = req.principal->user_id;
    key.role = req.principal->role;
    key.org_id = req.principal->org_id;

    // Read before the store: a write committed while the answer is read moves the generation on
    // from the one the answer is kept under.
    const auto generation = cache.generation(s.db->file());
    // A hit returns before a connection is leased, so an unchanged list takes none from the store.
    if (auto kept = cache.find(key, generation)) return shared_json(std::move(kept));
    auto conn = s.db->lease();
    json::object body;
    body["cases"] = json::value_from(list_cases(*conn, *req.principal, f));
    auto bytes = std::make_shared<const std::string>(json::serialize(body));
    // Passes a copy of the pointer, not of the text: the cache and the response below share one
    // string, which is const because both may read it at once.
    cache.keep(std::move(key), generation, bytes);
    return shared_json(std::move(bytes));
}

Response update(app::Services& s, Request& req) {
    const auto id = http::path_id(req, "case_id", kCaseNotFound);
    auto body = http::parse_object_body(req.body);
    // Rejects the whole request on a foreign member instead of ignoring it, so a client isn't told
    // 200 for a change that was not made. An empty object passes the loop and fails on the missing
    // value below.
    for (const auto& member : body) {
        if (member.key() != "is_priority") {
            http::fail(422, "Only `is_priority` can be changed here.");
        }
    }
    auto value = http::optional_bool(body, "is_priority");
    if (!value) http::fail(422, "`is_priority` must be true or false.");
    auto conn = s.db->lease();
    // A case outside the caller's scope gives the same 404 as one that doesn't exist. This check
    // must come before set_priority, which updates by id alone.
    if (!find_case(*conn, *req.principal, id)) http::fail(404, kCaseNotFound);
    set_priority(*conn, id, *value);
    // Read again after the write, so the reply carries the stored priority and the current counts.
    return http::json_reply(200, *find_case(*conn, *req.principal, id));
}

Response detail(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto id = auth::visible_case_id(*conn, req);
    return http::json_reply(200, http::take(case_detail(*conn, id)));
}

Response correct(app::Services& s, Request& req) {
    auto body = http::parse_object_body(req.body);
    FieldCorrection f;
    f.field = http::require_string(body, "field");
    auto it = body.find("value");
    if (it == body.end() || !it->value().is_string()) http::fail(422, "`value` must be text.");
    f.value = std::string(it->value().as_string());
    // Trims blanks at both ends. For two spaces, `Kings` and a newline, `b` is 2 and the last kept
    // position 6, so 6 - 2 + 1 = 5 characters remain. A value of nothing but blanks becomes empty
    // text and is left to correct_field to judge.
    const auto b = f.value.find_first_not_of(" \t\r\n");
    f.value = b == std::string::npos
                  ? std::string()
                  : f.value.substr(b, f.value.find_last_not_of(" \t\r\n") - b + 1);
    // A missing member and an explicit null both mean no source document. A number written as 5.0
    // is parsed as a double and so is refused.
    if (auto d = body.find("source_document_id"); d != body.end() && !d->value().is_null()) {
        if (!d->value().is_int64() || d->value().as_int64() <= 0) {
            http::fail(422, "`source_document_id` must be a document id.");
        }
        f.source_document_id = d->value().as_int64();
    }
    if (auto n = http::optional_string(body, "source_note"); n && !n->empty()) {
        // The limit counts bytes, so a note with accented letters reaches it in fewer than 4000
        // characters. An empty note is treated as none.
        if (n->size() > 4000) http::fail(422, "`source_note` is too long.");
        f.source_note = *n;
    }
    auto conn = s.db->lease();
    const auto id = auth::visible_case_id(*conn, req);
    // Runs after visible_case_id, because the correction itself takes the case id as given. The
    // user id comes from the signed-in principal and not from the body, so the history names who
    // made the request.
    const auto applied = http::take(correct_field(*conn, id, req.principal->user_id, f));
    return http::json_reply(200, applied);
}

Response since_briefing(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto id = auth::visible_case_id(*conn, req);
    return http::json_reply(200, new_since_briefing(*conn, id));
}

}  // namespace

// The handlers keep a reference to `s`, so the services must outlive the router.
void register_case_routes(http::Router& r, app::Services& s) {
    const auto readers =
        http::Access::only({Role::Admin, Role::Attorney, Role::Viewer}, http::Scope::Case);
    const auto writers = http::Access::only({Role::Admin, Role::Attorney}, http::Scope::Case);
    // Owned by the list handler's closure, so the cache lives as long as its route and is shared
    // by the requests that route serves.
    auto list_cache = std::make_shared<ListCache>();
    // There is no case id in this path to check, so the route uses the Visible scope and
    // list_cases narrows the rows to the caller.
    r.add(http::Method::Get, "/api/cases",
          http::Access::only({Role::Admin, Role::Attorney, Role::Viewer}, http::Scope::Visible),
          [&s, list_cache](Request& req) { return list(s, *list_cache, req); });
    r.add(http::Method::Patch, "/api/cases/{case_id}", writers,
          [&s](Request& req) { return update(s, req); });
    r.add(http::Method::Get, "/api/cases/{case_id}", readers,
          [&s](Request& req) { return detail(s, req); });
    r.add(http::Method::Patch, "/api/cases/{case_id}/fields", writers,
          [&s](Request& req) { return correct(s, req); });
    r.add(http::Method::Get, "/api/cases/{case_id}/new-since-briefing", readers,
          [&s](Request& req) { return since_briefing(s, req); });
}

}  // namespace merid::server::cases
