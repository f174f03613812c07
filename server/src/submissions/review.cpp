/*
 * Decides submissions that await review. approve files the uploaded bytes as documents on an
 * existing or new case, queues the processable ones and records an event, all in one transaction
 * that commits at the end. reject stores a reason and relies on the status update itself to detect
 * a submission that was already decided. Both send their mail, when asked to, after the database
 * work.
 */
#include "submissions/review.hpp"

#include "documents/store.hpp"
#include "messages/store.hpp"
#include "pipeline/extract/format.hpp"
#include "pipeline/upload_store.hpp"
#include "submissions/manifest.hpp"
#include "submissions/notify.hpp"
#include "submissions/store.hpp"

namespace merid::server::submissions {

namespace {

using pipeline::extract::Format;

constexpr const char* kSource = "Client_Submission";

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

std::size_t characters(const std::string& s) {
    std::size_t n = 0;
    for (const char c : s) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    }
    return n;
}

Error not_submitted(const Submission& sub) {
    return Error{Errc::Conflict, "Only a submission awaiting review can be decided; this one is " +
                                     sub.status + "."};
}

}  // namespace

Result<ApprovalResult> approve(app::Services& s, std::int64_t submission_id,
                               std::optional<std::int64_t> case_id, std::int64_t admin_id,
                               bool notify) {
    auto conn = s.db->lease();
    auto& c = *conn;
    ApprovalResult r;
    // Declared outside the transaction's block because the mail and the return value need them
    // after it closes.
    Submission sub;
    {
        // BEGIN IMMEDIATE: a second approval waits here and then finds the submission decided.
        store::Transaction tx(c);
        auto found = find_submission(c, submission_id);
        if (!found) return Error{Errc::NotFound, "Submission not found"};
        sub = std::move(*found);
        if (sub.status != "submitted") return not_submitted(sub);
        if (case_id) {
            std::string caption;
            // The caption is fetched merely to prove that the case exists. Visibility is tested
            // for the submitting firm, not for the administrator, so files cannot be put on
            // another firm's case.
            if (!case_caption_of(c, *case_id, caption) ||
                !firm_sees_case(c, sub.org_id, *case_id)) {
                return Error{Errc::Invalid, "TAR-" + std::to_string(*case_id) + " is not one of " +
                                                sub.org_name + "’s cases."};
            }
            r.case_id = *case_id;
            // Read before this approval queues its own run, so it reports earlier processing and
            // not the run started below.
            r.batch_already_running = case_processing_open(c, r.case_id);
        } else {
            r.case_id =
                create_case_for_firm(c, sub.case_caption.value_or("Untitled case"), sub.org_id);
            r.created_case = true;
        }
        // Returning here leaves before tx.commit(), as do the refusals above.
        if (!mark_approved(c, submission_id, r.case_id)) return not_submitted(sub);

        std::vector<std::int64_t> to_process;
        for (const auto& f : sub.manifest) {
            // Declared files that were never uploaded are passed over without being counted.
            if (!f.sha256) continue;
            // Content is matched by hash, not by name, so a renamed copy of a document already on
            // the case is skipped.
            if (documents::case_document_with_content(c, r.case_id, *f.sha256)) {
                ++r.duplicates_skipped;
                continue;
            }
            const auto path = s.documents->path_of(*f.sha256);
            const auto format = pipeline::extract::detect_format_of_file(path);
            // Media is judged from the name and declared type, while the format above comes from
            // the stored file itself.
            const bool media = kind_of(f.name, f.content_type) == FileKind::Media;
            documents::NewDocument d;
            d.case_id = r.case_id;
            d.filename = f.name;
            d.original_filename = f.name;
            d.source = kSource;
            // The detected type wins over the declared one, and the generic binary type is the
            // last resort.
            const auto mime = pipeline::extract::mime_type_of(format);
            d.content_type =
                !mime.empty() ? mime : f.content_type.value_or("application/octet-stream");
            d.sha256 = *f.sha256;
            // The stored size is preferred; the declared size serves when it cannot be had.
            d.size = s.documents->size_of(*f.sha256).value_or(f.size);
            d.uploaded_by = sub.submitted_by;
            const auto id = documents::insert_document(c, d);
            ++r.documents_staged;
            // Media is tested first so that it gets its own note even where its format is not
            // accepted. In each branch the document is already filed and counted; the choice
            // decides whether it is processed.
            if (media) {
                set_stored_only(c, id, "media: stored, not analyzed");
            } else if (!pipeline::extract::is_accepted(format)) {
                set_stored_only(c, id, "unsupported type: not processable");
            } else {
                to_process.push_back(id);
            }
        }
        // A queueing error is passed on in the result and does not undo the filing. If nothing is
        // processable, no run is queued and batch_error stays unset.
        if (!to_process.empty()) r.batch_error = queue_staged_run(c, r.case_id, to_process);
        messages::record_event(
            c, r.case_id, "submission_received", std::to_string(submission_id),
            "Client submission from " + sub.org_name +
                " approved: " + std::to_string(r.documents_staged) + " file(s) filed" +
                (r.duplicates_skipped > 0
                     ? ", " + std::to_string(r.duplicates_skipped) + " already on file"
                     : std::string()),
            admin_id);
        tx.commit();
    }
    // Sent after the commit, so the client is not told of an approval that failed to be saved, and
    // the transaction is not held open while mail goes out.
    if (notify) notify_approved(s, sub, r);
    return r;
}

Result<Submission> reject(app::Services& s, std::int64_t submission_id, const std::string& reason,
                          bool notify) {
    // The trimmed text is what gets checked, stored and mailed, so a reason of blanks counts as
    // none.
    const auto text = trimmed(reason);
    if (text.empty()) return Error{Errc::Invalid, "Give the client a reason for returning it."};
    if (characters(text) > kMaxRejectReasonCharacters) {
        return Error{Errc::Invalid, "The reason may hold at most 2,000 characters."};
    }
    auto conn = s.db->lease();
    auto sub = find_submission(*conn, submission_id);
    if (!sub) return Error{Errc::NotFound, "Submission not found"};
    // The update refuses a submission that is not awaiting review; it is then read again so that
    // the message names its current status.
    if (!mark_rejected(*conn, submission_id, text)) {
        return not_submitted(*find_submission(*conn, submission_id));
    }
    auto after = *find_submission(*conn, submission_id);
    if (notify) notify_rejected(s, after, text);
    return after;
}

}  // namespace merid::server::submissions
