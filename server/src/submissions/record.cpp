/*
 * Gives submissions and approval results their JSON form through Boost.JSON's tag_invoke hook, so
 * json::value_from accepts them directly. Each function fills a local object and moves it into the
 * output value at the end.
 */
#include "submissions/record.hpp"

#include "documents/files.hpp"
#include "util/json_fields.hpp"

namespace merid::server::submissions {

namespace json = boost::json;

void tag_invoke(json::value_from_tag, json::value& jv, const Submission& s) {
    json::object o;
    o["id"] = s.id;
    o["status"] = s.status;
    o["org_id"] = s.org_id;
    o["org_name"] = s.org_name;
    util::put_nullable(o, "submitted_by_email", s.submitted_by_email);
    util::put_nullable(o, "case_caption", s.case_caption);
    o["file_count"] = s.file_count;
    o["total_bytes"] = s.total_bytes;
    boost::system::error_code ec;
    // The estimate is kept as text and parsed back here, so it goes out as a nested object and not
    // as a quoted string. With the error code, unreadable text becomes null instead of throwing
    // and losing the whole reply.
    auto estimate = json::parse(s.cost_estimate, ec);
    o["cost_estimate"] = ec ? json::value(nullptr) : std::move(estimate);
    util::put_nullable(o, "reject_reason", s.reject_reason);
    util::put_nullable(o, "case_id", s.case_id);
    o["created_at"] = s.created_at;
    util::put_nullable(o, "submitted_at", s.submitted_at);
    json::array manifest;
    std::int64_t uploaded = 0;
    for (const auto& f : s.manifest) {
        json::object e;
        e["name"] = f.name;
        e["size"] = f.size;
        util::put_nullable(e, "content_type", f.content_type);
        json::array flags;
        for (const auto& flag : f.flags) flags.emplace_back(flag);
        e["flags"] = std::move(flags);
        // The key and the count hang on the same test, so uploaded_count equals the number of
        // entries whose r2_key is not null.
        if (f.sha256) {
            e["r2_key"] = documents::FileStore::storage_key(*f.sha256);
            ++uploaded;
        } else {
            e["r2_key"] = nullptr;
        }
        manifest.push_back(std::move(e));
    }
    o["manifest"] = std::move(manifest);
    o["uploaded_count"] = uploaded;
    jv = std::move(o);
}

void tag_invoke(json::value_from_tag, json::value& jv, const ApprovalResult& r) {
    json::object o;
    o["case_id"] = r.case_id;
    o["created_case"] = r.created_case;
    o["documents_staged"] = r.documents_staged;
    o["duplicates_skipped"] = r.duplicates_skipped;
    // Stays false for a newly created case, as approval looks for open processing just on an
    // existing one.
    o["batch_already_running"] = r.batch_already_running;
    util::put_nullable(o, "batch_error", r.batch_error);
    jv = std::move(o);
}

}  // namespace merid::server::submissions
