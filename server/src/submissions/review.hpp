#pragma once
// The operator's review of case submissions: approval files a submission's uploaded files on a
// new or existing case of the submitting firm and queues its processing run; rejection returns
// it with a reason the client sees. Both decide a submission once.

#include <cstdint>
#include <optional>
#include <string>

#include "app/services.hpp"
#include "submissions/record.hpp"
#include "util/result.hpp"

namespace merid::server::submissions {

inline constexpr std::size_t kMaxRejectReasonCharacters = 2000;

// In one transaction: submitted → approved onto `case_id` (one the submitting firm sees) or a
// new case granted to the firm; each uploaded entry filed as a document of the case (exact
// duplicates of its documents skipped), the processable ones queued at batch priority, and the
// arrival recorded in the case thread. Mails the submitter afterwards when `notify`. Fails NotFound
// for no such submission, Conflict unless it is submitted, Invalid for a case the firm does not
// see.
Result<ApprovalResult> approve(app::Services& s, std::int64_t submission_id,
                               std::optional<std::int64_t> case_id, std::int64_t admin_id,
                               bool notify = true);

// Submitted → rejected with the trimmed reason (1–2,000 characters); mails the submitter when
// `notify`.
Result<Submission> reject(app::Services& s, std::int64_t submission_id, const std::string& reason,
                          bool notify = true);

}  // namespace merid::server::submissions
