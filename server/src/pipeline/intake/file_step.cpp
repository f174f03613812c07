/*
 * Takes one pending file of an intake run from its source to a settled state, cheapest checks
 * first: declared type and size, then the download, then the received bytes, then their text. Two
 * short transactions bracket the slow text extraction, so duplicates are looked up once before it
 * and once after. The hold record and the hash and size of the received bytes are shared by the
 * later branches. An outcome without retry or credentials_failed means the row now has its state;
 * with either flag set, no state was written.
 */
#include "pipeline/intake/file_step.hpp"

#include <fstream>
#include <sstream>

#include "documents/store.hpp"
#include "messages/store.hpp"
#include "pipeline/extract/extract.hpp"
#include "pipeline/intake/match.hpp"
#include "pipeline/intake/types.hpp"
#include "pipeline/jobs_store.hpp"
#include "pipeline/upload_store.hpp"

namespace merid::server::pipeline::intake {

namespace ex = extract;

namespace {

// Counted fetch failures before giving up: counts of 1 and 2 ask for a retry, and a count of 3
// settles the file as failed.
constexpr int kFileAttempts = 3;

std::string read_whole(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The document text of the file, or empty text when it cannot be read (its processing records
// why).
DocumentText text_of(const std::string& bytes, ex::Format format) {
    // Any extraction exception becomes empty text, so settle_one_file skips matching and keeps the
    // default verdict rather than aborting the step.
    try {
        return assemble(ex::extract_file(bytes, format).pages);
    } catch (const std::exception&) {
        return {};
    }
}

// Covers the endings that record no hash or size. The default StepOutcome it returns tells the
// caller that nothing is left to retry.
StepOutcome settled(store::Connection& c, const FileRow& f, const char* state, std::string reason) {
    settle_file(c, f.id, state, std::move(reason));
    return {};
}

}  // namespace

std::int64_t file_document(store::Connection& c, std::int64_t case_id, const std::string& filename,
                           const std::string& source, const std::string& content_type,
                           const std::string& sha256, std::int64_t size,
                           std::optional<std::int64_t> by) {
    documents::NewDocument d;
    d.case_id = case_id;
    d.filename = filename;
    d.original_filename = filename;
    d.source = source;
    d.content_type = content_type;
    d.sha256 = sha256;
    d.size = size;
    d.uploaded_by = by;
    // The insert comes first because the job and the event both carry the new id. No transaction
    // is opened here: settle_one_file calls this inside its own, so the document, its job, its
    // event and the file's state commit together.
    const auto id = documents::insert_document(c, d);
    queue_processing(c, case_id, id, R"({"reason":"intake"})", JobPriority::Batch);
    messages::record_event(c, case_id, "document_ingested", std::to_string(id), filename, by);
    return id;
}

StepOutcome settle_one_file(app::Services& s, store::Connection& c, const RunRecord& run,
                            const FileRow& f) {
    if (!is_supported(f.file)) {
        return settled(c, f, "skipped",
                       "Not a type intake takes: PDF, PNG, JPEG, TIFF, DOC, DOCX, MSG or a Google "
                       "Docs file.");
    }
    // The declared size is optional. A file without one passes here and is held to the same limit
    // during the fetch.
    if (f.file.size && *f.file.size > kMaxIntakeFileBytes) {
        return settled(c, f, "skipped", "Larger than the 100 MB limit.");
    }
    auto source = open_source(s.config, run.source);
    // The row is left as it was, since the trouble lies with the source and not with this file.
    if (!source) return {false, true, source.error().detail};

    IncomingFile incoming(s.documents->incoming_dir());
    const auto fetched = (*source)->fetch(run.folder_ref, f.file, incoming, kMaxIntakeFileBytes);
    if (!fetched) {
        // Invalid means that another try would not help, so the file fails at once without using
        // up attempts.
        if (fetched.error().code == Errc::Invalid) {
            return settled(c, f, "failed", fetched.error().detail);
        }
        if (count_file_attempt(c, f.id) >= kFileAttempts) {
            return settled(c, f, "failed", fetched.error().detail);
        }
        return {true, false, fetched.error().detail};
    }
    // A successful fetch that yields false was stopped at the limit, so the bytes on disk are
    // incomplete and must not be hashed or filed.
    if (!*fetched) {
        return settled(c, f, "skipped", "Larger than the 100 MB limit: its download was cut off.");
    }
    // Hash and size describe the bytes received, not what the source declared. They are the
    // identity used for duplicates and storage from here on.
    const auto sha = incoming.finish();
    const auto size = incoming.size();
    if (size == 0) return settled(c, f, "skipped", "The file is empty (0 bytes).");
    // The format is read from the contents, so a renamed file is caught here, and the stored
    // content type follows the detected format instead of the name.
    const auto format = ex::detect_format_of_file(incoming.path());
    if (!ex::is_accepted_format(format)) {
        return settled(c, f, "skipped",
                       "Its contents are not a PDF, image, Word document or Outlook message, "
                       "whatever its name says.");
    }
    const auto content_type = ex::mime_type_of(format);
    const std::string doc_source(run.source == kGoogleDrive ? "Google_Drive" : "L_Drive");

    // Looks for the same bytes among the case's documents first, then among its pending holds. It
    // queries afresh on each call, which the second transaction relies on.
    auto duplicate = [&]() -> std::optional<std::string> {
        if (auto same = live_document_with_content(c, run.case_id, sha)) {
            return "Already on file as “" + same->filename + "”.";
        }
        if (pending_hold_with_content(c, run.case_id, sha)) {
            return std::string("Already waiting in the intake holds.");
        }
        return std::nullopt;
    };
    NewHold hold;
    hold.run_id = run.id;
    hold.case_id = run.case_id;
    hold.filename = f.file.name;
    hold.source = doc_source;
    hold.content_type = content_type;
    hold.sha256 = sha;
    hold.size = size;
    {
        // The block ends this transaction before the text is extracted. When neither check
        // matches, it closes uncommitted with nothing written.
        store::Transaction tx(c);
        if (auto why = duplicate()) {
            settle_file(c, f.id, "duplicate", *why, sha, size);
            tx.commit();
            return {};
        }
        // Equal contents were ruled out just above, so a document found by name here has different
        // bytes.
        if (auto named = live_document_named(c, run.case_id, f.file.name)) {
            // Its case is certain (the name is on file there); whether to file it is not.
            hold.reason = "near_duplicate";
            hold.near_duplicate_of = named->id;
            hold.match_case_id = run.case_id;
            hold.confidence = 1.0;
            s.documents->put_file(incoming.path(), sha);
            incoming.release();
            documents::record_blob(c, sha, size);
            insert_hold(c, hold);
            settle_file(c, f.id, "held", "Same name as a document on file, other contents.", sha,
                        size);
            tx.commit();
            return {};
        }
    }

    // Which case the text names decides where it goes.
    const auto text = text_of(read_whole(incoming.path()), format);
    MatchVerdict verdict;
    if (!text.text.empty()) {
        const auto target = case_facts(c, run.case_id);
        std::vector<CaseFacts> others;
        // Other cases are compared only when the run has a known starter, and only those within
        // that person's scope, so a hold does not point to a case they may not see.
        if (const auto owner = run.started_by ? principal_of(c, *run.started_by) : std::nullopt) {
            others = cases_in_scope(c, auth::case_scope(*owner, "c"));
        }
        if (target) verdict = match_text(text, *target, others);
    }

    store::Transaction tx(c);
    // Extraction ran outside any transaction, so the same contents may have been filed or held
    // meanwhile.
    if (auto why = duplicate()) {
        settle_file(c, f.id, "duplicate", *why, sha, size);
        tx.commit();
        return {};
    }
    // The bytes are put in the store under their hash before the commit, so committed rows do not
    // refer to content that was not yet put there.
    s.documents->put_file(incoming.path(), sha);
    incoming.release();
    documents::record_blob(c, sha, size);
    // Only a Target verdict files the document; the others leave it for a person. OtherCase must
    // come with `match` set, because it is dereferenced without a check, while evidence is
    // optional.
    if (verdict.kind != MatchVerdict::Kind::Target) {
        const bool other = verdict.kind == MatchVerdict::Kind::OtherCase;
        hold.reason = other ? "case_match" : "outside_portfolio";
        if (other) {
            hold.match_case_id = verdict.match->case_id;
            hold.confidence = verdict.match->score;
        }
        if (verdict.evidence) {
            hold.match_page = verdict.evidence->page;
            hold.match_char_start = verdict.evidence->char_start;
            hold.match_char_end = verdict.evidence->char_end;
            hold.match_quote = verdict.evidence->quote;
        }
        insert_hold(c, hold);
        settle_file(c, f.id, "held",
                    other ? "It names another case." : "It names a case outside the portfolio.",
                    sha, size);
        tx.commit();
        return {};
    }
    const auto id = file_document(c, run.case_id, f.file.name, doc_source, content_type, sha, size,
                                  run.started_by);
    settle_file(c, f.id, "filed", std::nullopt, sha, size, id);
    tx.commit();
    return {};
}

}  // namespace merid::server::pipeline::intake
