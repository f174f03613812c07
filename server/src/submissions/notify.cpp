/*
 * Composes the mails that accompany a submission's review and hands them to deliver, which logs a
 * failed send and returns nothing, so callers carry on regardless. The administrators' addresses
 * are looked up through the given connection; the submitter's comes with the submission, and
 * without one no mail is sent.
 */
#include "submissions/notify.hpp"

#include <spdlog/spdlog.h>

#include "submissions/store.hpp"

namespace merid::server::submissions {

namespace {

std::string folder_name(const Submission& sub) {
    return sub.case_caption ? "“" + *sub.case_caption + "”" : "an untitled case folder";
}

void deliver(const app::Services& s, const util::MailMessage& m, std::int64_t submission_id) {
    // The mailer reports its outcome as text, and "failed" is the one value logged here.
    if (s.mailer->send(m) == "failed") {
        spdlog::warn("submission {}: a review mail could not be delivered", submission_id);
    }
}

// An entry has a hash once its bytes are stored. The count can stay below file_count, since a
// draft needs just one uploaded file to be submitted.
std::int64_t uploaded(const Submission& sub) {
    std::int64_t n = 0;
    for (const auto& f : sub.manifest) n += f.sha256 ? 1 : 0;
    return n;
}

}  // namespace

void notify_administrators(app::Services& s, store::Connection& c, const Submission& sub) {
    // Each administrator gets a separate mail, so a send reported as failed does not stop the
    // rest.
    for (const auto& to : administrator_emails(c)) {
        deliver(
            s,
            {to, "Case submission from " + sub.org_name + " awaits review",
             sub.org_name + " submitted " + folder_name(sub) + " with " +
                 std::to_string(uploaded(sub)) + " of " + std::to_string(sub.file_count) +
                 " files uploaded. Review it in the admin console: " + s.app_url("/admin") + "\n"},
            sub.id);
    }
}

void notify_approved(app::Services& s, const Submission& sub, const ApprovalResult& r) {
    if (!sub.submitted_by_email) return;
    const auto tar = "TAR-" + std::to_string(r.case_id);
    // The number of files filed includes media and unsupported files that are stored without
    // processing, but not the skipped duplicates.
    deliver(s,
            {*sub.submitted_by_email, "Your case submission was approved",
             "Your submission " + folder_name(sub) +
                 " was approved: " + std::to_string(r.documents_staged) +
                 " file(s) were filed on " + tar + (r.created_case ? " (a new case)" : "") +
                 " and processing has begun. Open the case: " +
                 s.app_url("/cases/" + std::to_string(r.case_id)) + "\n"},
            sub.id);
}

void notify_rejected(app::Services& s, const Submission& sub, const std::string& reason) {
    if (!sub.submitted_by_email) return;
    deliver(s,
            {*sub.submitted_by_email, "Your case submission was returned",
             "Your submission " + folder_name(sub) +
                 " was returned by our review team.\n\nReason: " + reason +
                 "\n\nYou can see it on the Add documents tab: " + s.app_url("/pipeline") + "\n"},
            sub.id);
}

}  // namespace merid::server::submissions
