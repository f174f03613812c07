/*
 * Carries a client firm's case folder from declaration to submission. create_draft turns the
 * request's JSON into flagged manifest entries with a stored estimate, store_entry attaches
 * uploaded bytes to one of those entries by hash, and submit_draft moves the draft on and mails
 * the administrators. submit_draft checks ownership through firm_submission; store_entry takes a
 * bare id and compares no firm, so its caller has to do that first.
 */
#include "submissions/client.hpp"

#include <filesystem>

#include "http/json.hpp"
#include "submissions/manifest.hpp"
#include "submissions/notify.hpp"
#include "submissions/store.hpp"

namespace merid::server::submissions {

namespace json = boost::json;

namespace {

constexpr std::size_t kMaxCaptionCharacters = 500;

// The early return for blank input matters: past it a last non-blank character must exist, so the
// length cannot wrap. For "  ab " first is 2, last is 3, and 2 characters are kept.
std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx), so "é", stored as two bytes,
// counts once.
std::size_t characters(const std::string& s) {
    std::size_t n = 0;
    for (const char c : s) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    }
    return n;
}

}  // namespace

Result<std::int64_t> caller_firm(const http::Principal& who) {
    if (!who.org_id) return Error{Errc::Forbidden, kNotMember};
    return *who.org_id;
}

Result<Submission> firm_submission(store::Connection& c, const http::Principal& who,
                                   std::int64_t id) {
    auto sub = find_submission(c, id);
    // An unknown id and another firm's id get the same answer, so a caller cannot learn which
    // submissions exist.
    if (!sub || !who.org_id || sub->org_id != *who.org_id) return Error{Errc::NotFound, kNotFound};
    return std::move(*sub);
}

Result<Submission> create_draft(app::Services& s, const http::Principal& who,
                                const json::object& body) {
    const auto firm = caller_firm(who);
    if (!firm) return firm.error();
    std::optional<std::string> caption;
    if (const auto* v = body.if_contains("case_caption"); v && !v->is_null()) {
        if (!v->is_string()) return Error{Errc::Invalid, "`case_caption` must be text or null."};
        auto text = trimmed(std::string(v->as_string()));
        // Measured after trimming, so surrounding blanks do not use up the limit.
        if (characters(text) > kMaxCaptionCharacters) {
            return Error{Errc::Invalid, "`case_caption` may hold at most 500 characters."};
        }
        // A blank caption is stored as unset, which lets the mails and the approval fall back to
        // their "untitled" wording.
        if (!text.empty()) caption = std::move(text);
    }
    auto entries = read_manifest(body.if_contains("manifest"));
    if (!entries) return entries.error();
    // Must run before the estimate, which leaves out flagged entries and would otherwise price
    // them too.
    flag_entries(*entries);
    const auto estimate = estimate_cost(*entries, s.config.ocr_page_rate_usd);
    auto conn = s.db->lease();
    const auto id = insert_submission(*conn, *firm, who.user_id, caption, *entries,
                                      json::serialize(json::value_from(estimate)));
    return std::move(*find_submission(*conn, id));
}

void tag_invoke(json::value_from_tag, json::value& jv, const StoredEntry& e) {
    jv = json::object{{"submission_id", e.submission_id},
                      {"name", e.name},
                      {"size", e.size},
                      {"r2_key", e.r2_key}};
}

Result<StoredEntry> store_entry(app::Services& s, std::int64_t submission_id,
                                pipeline::UploadForm& form) {
    if (!form.file) return Error{Errc::Invalid, "No file selected"};
    if (form.file->size() == 0) return Error{Errc::Invalid, "File is empty (0 bytes)."};
    auto conn = s.db->lease();
    const auto refusal = [&](EntryMatch m) -> Error {
        if (m == EntryMatch::Missing) {
            return {Errc::Invalid,
                    "“" + form.filename + "” is not in this submission’s file list."};
        }
        return {Errc::Conflict, "“" + form.filename + "” was already uploaded."};
    };
    // Looked up before the bytes are stored, so a name that is undeclared or already uploaded
    // leaves nothing on disk.
    auto slot = entry_for_upload(*conn, submission_id, form.filename);
    if (slot.match != EntryMatch::Open) return refusal(slot.match);
    s.documents->put_file(form.file->path(), form.sha256);
    form.file->release();
    // Two uploads of one name may race for the same entry: the loser takes the next one.
    while (slot.match == EntryMatch::Open) {
        if (record_entry_bytes(*conn, slot.file_id, form.sha256, form.file->size())) {
            return StoredEntry{submission_id, form.filename, form.file->size(),
                               documents::FileStore::storage_key(form.sha256)};
        }
        const auto sub = find_submission(*conn, submission_id);
        // Leaves the loop with the match still Open, which is how the code below knows to blame
        // the submission's status and not the name.
        if (!sub || sub->status != "draft") break;
        slot = entry_for_upload(*conn, submission_id, form.filename);
    }
    // Nothing refers to the bytes unless another record holds the same ones.
    if (!bytes_referenced(*conn, form.sha256)) {
        // The error_code overload keeps a failed removal from throwing in place of the refusal the
        // client should get.
        std::error_code ec;
        std::filesystem::remove(s.documents->path_of(form.sha256), ec);
    }
    if (slot.match != EntryMatch::Open && slot.match != EntryMatch::Missing) {
        return refusal(slot.match);
    }
    return Error{Errc::Conflict, "Only a draft submission takes files."};
}

Result<Submission> submit_draft(app::Services& s, const http::Principal& who, std::int64_t id) {
    auto conn = s.db->lease();
    auto sub = firm_submission(*conn, who, id);
    if (!sub) return sub.error();
    // A false result does not say why, so the submission is read again: a status past draft means
    // it was submitted already, otherwise no file has been uploaded.
    if (!mark_submitted(*conn, id)) {
        const auto now = find_submission(*conn, id);
        if (now && now->status != "draft") {
            return Error{Errc::Conflict, "This submission was already submitted."};
        }
        return Error{Errc::Invalid, "Upload at least one file before submitting."};
    }
    // Read again so that the mail and the reply carry the submission as it stands after the
    // change.
    auto after = *find_submission(*conn, id);
    notify_administrators(s, *conn, after);
    return after;
}

}  // namespace merid::server::submissions
