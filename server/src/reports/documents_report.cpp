/*
 * Fills the report of documents that need a person: one row per document, and a bar chart counting
 * them by reason. The store query decides which documents qualify, and reason_for then gives each
 * exactly one reason, so the bars add up to the number of rows. Reasons are collected while the
 * rows are built and put into a fixed order at the end, when their counts are final.
 */
#include <algorithm>

#include "auth/access.hpp"
#include "reports/builders.hpp"
#include "reports/format.hpp"
#include "reports/store.hpp"

namespace merid::server::reports {

namespace {

// The key identifies the reason for counting and ordering, the label is what the cell and the
// chart show, and the note becomes the cell's source text.
struct Reason {
    std::string key, label, note;
};

// Why the document needs a person, the first that holds: its processing failed, the review
// queue holds it (with the queue's own reason), or its type is an unconfirmed low guess.
Reason reason_for(const ReviewDocument& d) {
    // A failure is tested before the review queue, so a document that is both failed and waiting
    // for review is counted once, under "failed".
    if (d.operational_state == "attention_required") {
        return {"failed", "Processing failed", "Processing failed and is not yet resolved"};
    }
    if (d.waiting_review) {
        const std::string why = d.review_reason.value_or("");
        if (why == "filename_only") {
            return {"flagged_filename_only", "Flagged: typed from file name only",
                    "In the review queue: no text was read, so only the file name spoke"};
        }
        if (why == "poor_ocr") {
            return {"flagged_poor_ocr", "Flagged: poor scan",
                    "In the review queue: the text was read from a poor scan"};
        }
        // Also the answer for a review reason that is absent or not one of the two above, so a new
        // queue reason appears as low confidence until it gets its own branch.
        return {"flagged_low_confidence", "Flagged: low confidence",
                "In the review queue: the type guess was uncertain"};
    }
    // Reached by elimination, without looking at the confidence: it relies on the query returning
    // only documents that qualify in one of the three ways.
    return {"unsure_type", "Type below 60%, unconfirmed",
            "Type confidence below 60% and no person confirmed the type"};
}

}  // namespace

void build_documents_awaiting_review(store::Connection& c, const http::Principal& who,
                                     const Filters& f, ReportRun& run) {
    const auto docs = documents_needing_review(c, auth::case_scope(who, "c"), f, kUnsureTypeBelow);
    std::vector<Reason> seen;  // each reason once
    std::map<std::string, std::int64_t> counts;
    for (const auto& d : docs) {
        Row row;
        row.row_id = "document-" + std::to_string(d.id);
        row.primary_ref = {"case", d.case_id};
        row.cells["case"] =
            d.caption ? value_cell(*d.caption, source("pipeline", "Case record")) : missing_cell();
        row.cells["document"] =
            value_cell(d.filename, source("pipeline", "File name as received", d.created_at));
        // A person's confirmation wins over the guess, and only the guess carries a confidence on
        // its cell.
        if (d.confirmed_type) {
            row.cells["type"] =
                value_cell(title_words(*d.confirmed_type),
                           source("user_confirmed", "Type confirmed by a person", d.reviewed_at));
        } else if (d.guessed_type) {
            const auto how = d.method ? "Guessed by processing (" + *d.method + ")"
                                      : std::string("Guessed by processing");
            row.cells["type"] =
                value_cell(title_words(*d.guessed_type), source("pipeline", how), d.confidence);
        } else {
            row.cells["type"] = missing_cell();
        }
        if (d.confidence) {
            row.cells["confidence"] = value_cell(
                percent(*d.confidence), source("pipeline", "Classifier confidence"), d.confidence);
        } else {
            row.cells["confidence"] = missing_cell();
        }
        row.cells["state"] =
            value_cell(title_words(d.operational_state), source("pipeline", "Processing state"));
        const auto reason = reason_for(d);
        row.cells["reason"] = value_cell(reason.label, source("derived", reason.note));
        row.cells["ingested"] =
            us_date(d.created_at)
                ? value_cell(*us_date(d.created_at), source("pipeline", "Received", d.created_at))
                : missing_cell();
        // The post-increment yields 0 only the first time a key is met, so three poor scans leave
        // one entry in seen and a count of 3.
        if (counts[reason.key]++ == 0) seen.push_back(reason);
        run.rows.push_back(std::move(row));
    }

    Chart chart{"documents_by_reason",
                "Documents awaiting review by reason",
                "bar",
                {{"documents", "Documents"}},
                {}};
    static const std::vector<std::string> kOrder = {"failed", "flagged_filename_only",
                                                    "flagged_poor_ocr", "flagged_low_confidence",
                                                    "unsure_type"};
    // A key absent from kOrder would get rank 5, after all the known ones, so a new reason belongs
    // in that list too.
    const auto rank = [](const Reason& r) {
        return std::find(kOrder.begin(), kOrder.end(), r.key) - kOrder.begin();
    };
    std::sort(seen.begin(), seen.end(),
              [&](const Reason& a, const Reason& b) { return rank(a) < rank(b); });
    for (const auto& r : seen) chart.data.push_back({r.label, {{"documents", counts[r.key]}}});
    run.charts.push_back(std::move(chart));
}

}  // namespace merid::server::reports
