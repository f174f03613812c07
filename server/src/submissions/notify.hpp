#pragma once
// The mail a submission's review sends: the operator's administrators when a firm submits, the
// submitter when the submission is approved or returned. A mail that fails is logged, never
// the request's failure.

#include "app/services.hpp"
#include "submissions/record.hpp"

namespace merid::server::submissions {

// Mails every active administrator that the submission awaits review.
void notify_administrators(app::Services& s, store::Connection& c, const Submission& sub);

// Mails the submitter that the submission was approved onto the result's case.
void notify_approved(app::Services& s, const Submission& sub, const ApprovalResult& r);

// Mails the submitter that the submission was returned, with the reason.
void notify_rejected(app::Services& s, const Submission& sub, const std::string& reason);

}  // namespace merid::server::submissions
