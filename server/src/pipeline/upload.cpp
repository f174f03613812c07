/*
 * Files a received upload into a case, or answers why it was not filed. file_upload checks the
 * file and its detected format, then looks for a live document with the same bytes and next for
 * one with the same name, and only then stores the bytes and creates the document. The new row,
 * its supersession mark and its queue entry or staged mark are made in one transaction. Refused
 * files come back as Invalid errors, duplicates as ordinary outcomes built by skipped.
 */
#include "pipeline/upload.hpp"

#include "documents/store.hpp"
#include "pipeline/extract/format.hpp"
#include "pipeline/jobs_store.hpp"
#include "pipeline/upload_store.hpp"
#include "util/json_fields.hpp"

namespace merid::server::pipeline {

namespace json = boost::json;
using extract::Format;

namespace {

// The type named in the refusal: what the bytes are when that is known, else what the sender
// declared, unless the declaration claims a type the bytes are not.
std::string refused_type(Format detected, const std::string& declared) {
    if (auto mime = extract::mime_type_of(detected); !mime.empty()) return mime;
    // A declared type is named only when it is one the service does not accept. A file declared as
    // PDF whose bytes are not recognised is reported as application/octet-stream, since naming PDF
    // would contradict the accepted list in the same message.
    if (!declared.empty() && !extract::is_accepted(extract::format_of_mime_type(declared)))
        return declared;
    return "application/octet-stream";
}

// Builds the answer for a duplicate without touching the database; the caller adds
// requires_attention for the document on file.
UploadOutcome skipped(const UploadRequest& r, const UploadForm& form, const OnFile& existing,
                      const char* match) {
    UploadOutcome o;
    o.status = "skipped";
    o.filename = form.filename;
    o.case_id = r.case_id;
    o.existing_document_id = existing.id;
    o.existing_filename = existing.filename;
    o.duplicate_match = match;
    // The comparison goes through string_view to compare the text and not the pointers. Only a
    // name match can be overwritten, because the same bytes again would replace nothing.
    o.overwrite_allowed = std::string_view(match) == "filename";
    o.detail = o.overwrite_allowed
                   ? "A different version of “" + existing.filename +
                         "” is already on file. Upload it again as an updated version to "
                         "replace it."
                   : "Already on file as “" + existing.filename + "”.";
    return o;
}

}  // namespace

void tag_invoke(json::value_from_tag, json::value& jv, const UploadOutcome& o) {
    json::object out;
    out["status"] = o.status;
    out["filename"] = o.filename;
    out["case_id"] = o.case_id;
    util::put_present(out, "document_id", o.document_id);
    util::put_present(out, "content_type", o.content_type);
    util::put_present(out, "size", o.size);
    util::put_present(out, "existing_document_id", o.existing_document_id);
    util::put_present(out, "existing_filename", o.existing_filename);
    util::put_present(out, "duplicate_match", o.duplicate_match);
    out["overwrite_allowed"] = o.overwrite_allowed;
    out["requires_attention"] = o.requires_attention;
    out["extraction_scheduled"] = o.extraction_scheduled;
    util::put_present(out, "detail", o.detail);
    util::put_present(out, "queue_position", o.queue_position);
    // The supersession object appears only for an updated version, not for a plain new document or
    // a skip.
    if (o.supersession_status) {
        json::object s;
        s["status"] = *o.supersession_status;
        util::put_present(s, "replaces_document_id", o.replaces_document_id);
        out["supersession"] = std::move(s);
    }
    jv = std::move(out);
}

Result<UploadOutcome> file_upload(store::Connection& c, const documents::FileStore& files,
                                  const UploadRequest& r, UploadForm& form) {
    if (!form.file) return Error{Errc::Invalid, "No file selected"};
    // Checked before the format, so an empty file gets its own message instead of a refusal of its
    // type.
    if (form.file->size() == 0) {
        return Error{Errc::Invalid,
                     "File is empty (0 bytes). Please try again or use the file picker instead "
                     "of drag-and-drop."};
    }
    // Acceptance rests on the bytes alone; the declared type serves only to word the refusal.
    const auto format = extract::detect_format_of_file(form.file->path());
    if (!extract::is_accepted(format)) {
        return Error{Errc::Invalid, "File type \"" + refused_type(format, form.declared_type) +
                                        "\" is not allowed. Accepted: PDF, PNG, JPEG, TIFF, DOC, "
                                        "DOCX, MSG."};
    }

    // The duplicate checks and the writes that depend on them share this transaction. The early
    // returns below leave it uncommitted.
    store::Transaction tx(c);
    // Content is checked before the name, so identical bytes are skipped even when allow_overwrite
    // is set or the name differs.
    if (auto same = live_document_with_content(c, r.case_id, form.sha256)) {
        auto o = skipped(r, form, *same, "content");
        o.requires_attention = requires_attention(c, same->id);
        return o;
    }
    const auto named = live_document_named(c, r.case_id, form.filename);
    if (named && !r.allow_overwrite) {
        auto o = skipped(r, form, *named, "filename");
        o.requires_attention = requires_attention(c, named->id);
        return o;
    }

    // The form gives up the incoming file only after put_file has returned. If put_file throws,
    // the form still owns the file and removes it.
    files.put_file(form.file->path(), form.sha256);
    form.file->release();
    documents::NewDocument d;
    d.case_id = r.case_id;
    d.filename = form.filename;
    d.original_filename = form.filename;
    d.source = r.source;
    d.content_type = extract::mime_type_of(format);
    d.sha256 = form.sha256;
    d.size = form.file->size();
    d.uploaded_by = r.uploaded_by;
    const auto id = documents::insert_document(c, d);

    UploadOutcome o;
    o.filename = form.filename;
    o.case_id = r.case_id;
    o.document_id = id;
    o.content_type = d.content_type;
    o.size = d.size;
    if (named) {
        // The old document is only linked here as the one to be replaced; the new version stays
        // pending until it is processed.
        record_supersession(c, id, named->id);
        o.supersession_status = "pending";
        o.replaces_document_id = named->id;
    }
    if (r.mode == UploadMode::Stage) {
        mark_staged(c, id);
        o.status = "staged";
    } else {
        queue_processing(c, r.case_id, id, R"({"reason":"upload"})", JobPriority::Upload);
        o.status = "processing";
    }
    tx.commit();
    // Only a document queued for processing has a position; a staged one leaves it unset.
    if (o.status == "processing") o.queue_position = queue_position(c, id);
    o.requires_attention = requires_attention(c, id);
    return o;
}

}  // namespace merid::server::pipeline
