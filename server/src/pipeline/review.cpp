/*
 * Decides why a guessed type needs a person, and works off the waiting documents whose reason no
 * longer holds. `cleanup_of` is the one place that chooses what can be done for a document; the
 * preview, the start and the job itself all go through it. Starting a cleanup stores the chosen
 * document ids in a job's payload, and the job handles them in batches, keeping its position in
 * that same payload. Because time passes between the steps, each document is read and judged again
 * just before it is changed.
 */
#include "pipeline/review.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <set>

#include "auth/access.hpp"
#include "documents/store.hpp"
#include "pipeline/job_payload.hpp"
#include "pipeline/recovery_store.hpp"
#include "util/json_fields.hpp"

namespace merid::server::pipeline {

namespace json = boost::json;

namespace {

// Documents one claim of a cleanup job works through before it yields the worker.
constexpr std::size_t kCleanupBatch = 200;

// `ClearMark` keeps the stored type and drops only the reason to wait; the two reclassify values
// run the classifier again and differ only in how the preview counts them.
enum class Cleanup { None, Reclassify, ClearMark, ReclassifyScan };

// Text without an OCR confidence counts as clean, and so does a confidence of exactly 0.6.
bool clean_text(const ReviewState& s) {
    return s.text_extracted && (!s.ocr_confidence || *s.ocr_confidence >= kPoorOcrBelow);
}

// What the cleanup can do for a waiting document, from what is stored now.
Cleanup cleanup_of(const ReviewState& s) {
    if (s.review_reason == "filename_only" && s.text_extracted) return Cleanup::Reclassify;
    if (s.review_reason == "poor_ocr" && clean_text(s)) {
        // A missing confidence counts as uncertain. With OCR at 0.8, a type stored at 0.7 only
        // loses its mark, while one at 0.5 is classified again.
        const bool certain =
            s.classification_confidence && *s.classification_confidence >= kReviewBelow;
        return certain ? Cleanup::ClearMark : Cleanup::ReclassifyScan;
    }
    return Cleanup::None;
}

std::string alternatives_json(const TypeGuess& guess) {
    json::array out;
    for (const auto& [type, confidence] : guess.alternatives) {
        out.emplace_back(json::object{{"document_type", type}, {"confidence", confidence}});
    }
    return json::serialize(out);
}

// Works the cleanup out on one document; true when it left the queue.
bool clean_up(store::Connection& c, const ReviewState& s) {
    switch (cleanup_of(s)) {
        case Cleanup::None:
            return false;
        case Cleanup::ClearMark:
            // An empty reason also lowers the review flag, which is what takes the document out of
            // the queue.
            set_waiting_reason(c, s.document_id, std::nullopt);
            return true;
        case Cleanup::Reclassify:
        case Cleanup::ReclassifyScan: {
            // Missing text becomes an empty string, which then counts as no text read, so a named
            // type guessed from it waits as `filename_only` again.
            const auto text = documents::document_text(c, s.document_id).value_or("");
            const auto guess = classify_document(s.filename, text);
            Reclassification r{guess.document_type, guess.confidence, guess.method,
                               alternatives_json(guess),
                               review_reason_for(guess, !text.empty(), s.ocr_confidence)};
            reclassify_waiting(c, s.document_id, r);
            // A new guess can still need a person: at 0.55 from clean text the document stays, now
            // as `low_confidence`. `cleanup_of` has nothing to offer for that reason, so a later
            // cleanup does not pick it up again.
            return !r.review_reason;
        }
    }
    return false;
}

}  // namespace

std::optional<std::string> review_reason_for(const TypeGuess& guess, bool text_read,
                                             std::optional<double> ocr_confidence) {
    if (!text_read && guess.document_type != "unclassified") return "filename_only";
    if (text_read && ocr_confidence && *ocr_confidence < kPoorOcrBelow) return "poor_ocr";
    if (guess.confidence < kReviewBelow) return "low_confidence";
    return std::nullopt;
}

// The three action counts add up to what a start would queue if the queue stays the same and no
// cleanup is open; `review_queue` also includes the documents that the cleanup cannot help.
CleanupPreview preview_cleanup(store::Connection& c, const http::Principal& who) {
    CleanupPreview p;
    for (const auto& s : waiting_reviews(c, auth::case_scope(who, "c"))) {
        ++p.review_queue;
        switch (cleanup_of(s)) {
            case Cleanup::Reclassify:
                ++p.reclassify;
                break;
            case Cleanup::ClearMark:
                ++p.poor_ocr_clear_now;
                break;
            case Cleanup::ReclassifyScan:
                ++p.poor_ocr_pending_reclassify;
                break;
            case Cleanup::None:
                break;
        }
    }
    return p;
}

CleanupStart start_cleanup(store::Connection& c, const http::Principal& who) {
    // Holds the search for an open cleanup and the queueing of a new one together. The early
    // returns below leave without a commit because they have written nothing.
    store::Transaction tx(c);
    CleanupStart s;
    for (const auto& job : open_jobs(c, kReviewCleanupKind)) {
        const auto payload = payload_object(job.payload);
        const auto ids = payload_ids(payload, "document_ids");
        // Keeps the stored position within the list: -3 becomes 0, and 250 in a list of 200
        // becomes 200.
        const auto from = std::min<std::size_t>(
            static_cast<std::size_t>(std::max<std::int64_t>(payload_int(payload, "next", 0), 0)),
            ids.size());
        bool touches_caller = false;
        for (const auto case_id : payload_ids(payload, "case_ids")) {
            touches_caller = touches_caller || auth::can_see_case(c, who, case_id);
        }
        if (!touches_caller) continue;
        s.already_running = true;
        // Counts only what is left for this caller: documents from the job's position on that
        // still wait and lie in a case the caller can see. This can be 0 while the job still
        // counts as running.
        for (auto i = from; i < ids.size(); ++i) {
            const auto d = waiting_review(c, ids[i]);
            if (d && auth::can_see_case(c, who, d->case_id)) ++s.queued;
        }
    }
    if (s.already_running) return s;

    json::array document_ids;
    // Collects each case once; the list goes into the payload so that a later start can tell
    // whether this job concerns its caller.
    std::set<std::int64_t> cases;
    for (const auto& d : waiting_reviews(c, auth::case_scope(who, "c"))) {
        if (cleanup_of(d) == Cleanup::None) continue;
        document_ids.emplace_back(d.document_id);
        cases.insert(d.case_id);
    }
    s.queued = static_cast<std::int64_t>(document_ids.size());
    // `job_id` stays empty here, so the reply leaves it out.
    if (document_ids.empty()) return s;
    json::object payload;
    payload["document_ids"] = std::move(document_ids);
    payload["case_ids"] = json::array(cases.begin(), cases.end());
    payload["next"] = 0;
    payload["requested_by"] = who.user_id;
    s.job_id = queue_job(c, kReviewCleanupKind, std::nullopt, json::serialize(payload));
    tx.commit();
    return s;
}

void run_review_cleanup(store::Connection& c, const ClaimedJob& job, const std::string& owner) {
    try {
        auto payload = payload_object(job.payload);
        const auto ids = payload_ids(payload, "document_ids");
        auto next = std::min<std::size_t>(
            static_cast<std::size_t>(std::max<std::int64_t>(payload_int(payload, "next", 0), 0)),
            ids.size());
        auto cleared = payload_int(payload, "cleared", 0);
        store::Transaction tx(c);
        // With 450 documents, three claims handle 200, 200 and 50; the last reaches the end and
        // completes the job.
        const auto end = std::min(ids.size(), next + kCleanupBatch);
        for (; next < end; ++next) {
            // Read again: a person may have decided it, or a run changed it, since the start.
            const auto d = waiting_review(c, ids[next]);
            if (d && clean_up(c, *d)) ++cleared;
        }
        // Position and count are saved in the same transaction as the document changes, so a batch
        // that fails before its commit does not move the position past work that was not kept.
        payload["next"] = static_cast<std::int64_t>(next);
        payload["cleared"] = cleared;
        if (next < ids.size()) {
            defer_job(c, job.id, owner, 0, json::serialize(payload));
        } else {
            json::object result;
            // The whole list, including documents skipped because they no longer waited; `cleared`
            // counts those that left the queue through this job.
            result["documents"] = static_cast<std::int64_t>(ids.size());
            result["cleared"] = cleared;
            complete_job(c, job.id, owner, json::serialize(result));
        }
        tx.commit();
    } catch (const std::exception& e) {
        spdlog::warn("job {} ({}) attempt {} failed: {}", job.id, job.kind, job.attempts, e.what());
        // The transaction belongs to the try block and has ended by now, so the failure is
        // recorded outside it. The flag is true once the attempts have reached the job's maximum.
        fail_attempt(c, job.id, owner, job.attempts >= job.max_attempts, e.what());
    }
}

void tag_invoke(json::value_from_tag, json::value& jv, const ReviewItem& i) {
    json::array alternatives;
    if (i.classification_alternatives) {
        // Parsing with an error code does not throw on bad input, so stored text that is not a
        // JSON array gives an empty list and does not break the whole reply.
        boost::system::error_code ec;
        auto parsed = json::parse(*i.classification_alternatives, ec);
        if (!ec && parsed.is_array()) alternatives = std::move(parsed.as_array());
    }
    json::object o;
    o["document_id"] = i.document_id;
    o["case_id"] = i.case_id;
    util::put_nullable(o, "document_type", i.document_type);
    util::put_nullable(o, "ai_doc_class", i.ai_doc_class);
    o["operational_state"] = i.operational_state;
    util::put_nullable(o, "extraction_summary", i.extraction_summary);
    util::put_nullable(o, "ocr_confidence", i.ocr_confidence);
    util::put_nullable(o, "classification_confidence", i.classification_confidence);
    util::put_nullable(o, "classification_method", i.classification_method);
    o["classification_alternatives"] = std::move(alternatives);
    util::put_nullable(o, "review_reason", i.review_reason);
    jv = std::move(o);
}

void tag_invoke(json::value_from_tag, json::value& jv, const CleanupPreview& p) {
    jv = json::object{{"reclassify", p.reclassify},
                      {"poor_ocr_clear_now", p.poor_ocr_clear_now},
                      {"poor_ocr_pending_reclassify", p.poor_ocr_pending_reclassify},
                      {"review_queue", p.review_queue}};
}

void tag_invoke(json::value_from_tag, json::value& jv, const CleanupStart& s) {
    json::object o;
    o["queued"] = s.queued;
    o["already_running"] = s.already_running;
    util::put_present(o, "job_id", s.job_id);
    jv = std::move(o);
}

}  // namespace merid::server::pipeline
