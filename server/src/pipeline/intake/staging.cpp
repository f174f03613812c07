/*
 * Carries out a person's decision on a held file and lists holds for display. Approve and reassign
 * check the hold and the target case under a short lease, then both go through file_hold, which
 * looks the hold up again inside its own transaction. Reject runs its own transaction and touches
 * the disk after the commit. In each case decide_hold is the final arbiter: it changes a pending
 * row and reports false otherwise, so of two competing decisions one gets Conflict.
 */
#include "pipeline/intake/staging.hpp"

#include <filesystem>

#include "auth/access.hpp"
#include "pipeline/intake/file_step.hpp"
#include "pipeline/intake/store.hpp"
#include "pipeline/upload_store.hpp"
#include "util/json_fields.hpp"

namespace merid::server::pipeline::intake {

namespace json = boost::json;

namespace {

const std::string kNotFound = "Staged intake not found";

// Answers the same NotFound for an absent hold and for one in a case the caller may not see, so
// the reply does not reveal that the id exists.
Result<HoldRow> visible_hold(store::Connection& c, const http::Principal& who, std::int64_t id) {
    auto h = find_hold(c, id);
    if (!h || !auth::can_see_case(c, who, h->case_id)) return Error{Errc::NotFound, kNotFound};
    return *h;
}

Error not_pending(const HoldRow& h) {
    return Error{Errc::Conflict,
                 "Intake #" + std::to_string(h.id) + " was already " + h.staging_status + "."};
}

// Files the pending hold into `case_id` and marks it approved, in one transaction.
Result<Decision> file_hold(app::Services& s, const http::Principal& who, std::int64_t id,
                           std::int64_t case_id) {
    // Callers' earlier checks ran on another lease and may be out of date, so visibility and
    // status are read again inside the transaction that acts on them.
    auto conn = s.db->lease();
    auto& c = *conn;
    store::Transaction tx(c);
    auto h = visible_hold(c, who, id);
    if (!h) return h.error();
    // A hold without a sha256 has no content to file, so it is refused along with the decided
    // ones.
    if (h->staging_status != "pending" || !h->sha256) return not_pending(*h);
    Decision d{id, "approved", case_id, std::nullopt};
    if (auto same = live_document_with_content(c, case_id, *h->sha256)) {
        d.document_id = same->id;  // already on file there: nothing is filed twice
    } else {
        d.document_id = file_document(c, case_id, h->filename, h->source, h->content_type,
                                      *h->sha256, h->size, who.user_id);
        // Another version of a document of its own case replaces it once it reads, as an
        // updated version uploaded does.
        if (h->reason == "near_duplicate" && case_id == h->case_id && h->near_duplicate_of) {
            record_supersession(c, *d.document_id, *h->near_duplicate_of);
        }
    }
    // Comes after filing because the hold row records the resulting document id. When it returns
    // false the function leaves without committing, so the document filed above is not kept.
    if (!decide_hold(c, id, "approved", who.user_id, d.document_id)) return not_pending(*h);
    tx.commit();
    return d;
}

}  // namespace

// Boost.JSON finds this overload by argument lookup when a Decision is converted to a value. A
// rejection carries neither a case nor a document id.
void tag_invoke(json::value_from_tag, json::value& jv, const Decision& d) {
    json::object o;
    o["intake_id"] = d.intake_id;
    o["staging_status"] = d.staging_status;
    util::put_nullable(o, "case_id", d.case_id);
    util::put_nullable(o, "document_id", d.document_id);
    jv = std::move(o);
}

// Takes the target from the hold's own match. The inner block ends the lease before file_hold
// takes its own, so one request does not hold two connections at once.
Result<Decision> approve_hold(app::Services& s, const http::Principal& who, std::int64_t id) {
    std::int64_t target = 0;
    {
        auto conn = s.db->lease();
        auto h = visible_hold(*conn, who, id);
        if (!h) return h.error();
        if (h->staging_status != "pending") return not_pending(*h);
        if (!h->match_case_id) {
            return Error{Errc::Invalid, "No case match — use Reassign to file it to a case."};
        }
        // The match can be a different case from the one the hold sits in, so seeing the hold does
        // not imply seeing the match.
        if (!auth::can_see_case(*conn, who, *h->match_case_id)) {
            return Error{Errc::NotFound, "Case not found"};
        }
        target = *h->match_case_id;
    }
    return file_hold(s, who, id, target);
}

// Needs no match, so it also serves holds that approve_hold turns away as Invalid. The target may
// be the hold's own case, and then a near duplicate still supersedes the document it resembles.
Result<Decision> reassign_hold(app::Services& s, const http::Principal& who, std::int64_t id,
                               std::int64_t case_id) {
    {
        auto conn = s.db->lease();
        auto h = visible_hold(*conn, who, id);
        if (!h) return h.error();
        if (!auth::can_see_case(*conn, who, case_id))
            return Error{Errc::NotFound, "Case not found"};
        if (h->staging_status != "pending") return not_pending(*h);
    }
    return file_hold(s, who, id, case_id);
}

Result<Decision> reject_hold(app::Services& s, const http::Principal& who, std::int64_t id) {
    auto conn = s.db->lease();
    auto& c = *conn;
    std::optional<std::string> released;
    {
        store::Transaction tx(c);
        auto h = visible_hold(c, who, id);
        if (!h) return h.error();
        // Decided before the bytes are released, so a hold that was already approved returns here
        // with its content untouched.
        if (!decide_hold(c, id, "rejected", who.user_id, std::nullopt)) return not_pending(*h);
        if (h->sha256) {
            // Leaves this hold out of the count. If a document or a second hold has the same
            // sha256, shared is true and the file stays on disk.
            const bool shared = bytes_in_use(c, *h->sha256, id);
            release_hold_bytes(c, id, *h->sha256);
            if (!shared) released = h->sha256;
        }
        tx.commit();
    }
    // Deleting waits for the commit, since a rolled-back transaction would otherwise leave a row
    // naming a file that is gone. The error code overload keeps a failed delete from throwing, and
    // the rejection stands either way.
    if (released) {
        std::error_code ec;
        std::filesystem::remove(s.documents->path_of(*released), ec);
    }
    return Decision{id, "rejected", std::nullopt, std::nullopt};
}

json::array list_holds(app::Services& s, const http::Principal& who, int limit) {
    auto conn = s.db->lease();
    json::array out;
    for (const auto& h : holds_in_scope(*conn, auth::case_scope(who, "c"), limit)) {
        json::object o;
        o["intake_id"] = h.id;
        o["filename"] = h.filename;
        o["staging_status"] = h.staging_status;
        util::put_nullable(o, "confidence", h.confidence);
        o["created_at"] = h.created_at;
        o["case_id"] = h.case_id;
        o["reason"] = h.reason;
        o["source"] = h.source;
        o["size"] = h.size;
        // A match the caller may not see is not named to them.
        const bool match_visible =
            h.match_case_id && auth::can_see_case(*conn, who, *h.match_case_id);
        util::put_nullable(o, "match_case_id",
                           match_visible ? h.match_case_id : std::optional<std::int64_t>());
        // The quote could give away a hidden match, so it is left out when a match exists that the
        // caller may not see. With no match at all it is shown, with page 1 and offsets 0 to 0
        // standing in for unset positions.
        if (h.match_quote && (match_visible || !h.match_case_id)) {
            o["evidence"] = json::object{{"page", h.match_page.value_or(1)},
                                         {"char_start", h.match_char_start.value_or(0)},
                                         {"char_end", h.match_char_end.value_or(0)},
                                         {"quote", *h.match_quote}};
        }
        util::put_nullable(o, "near_duplicate_of", h.near_duplicate_of);
        util::put_nullable(o, "decided_at", h.decided_at);
        util::put_nullable(o, "decided_by", h.decided_by);
        util::put_nullable(o, "document_id", h.document_id);
        out.push_back(std::move(o));
    }
    return out;
}

}  // namespace merid::server::pipeline::intake
