#pragma once
// What a client firm does with its case submissions: declare a case folder as a draft, upload
// its files into it, and submit it for review. Every call is limited to the caller's firm.

#include <boost/json.hpp>
#include <cstdint>
#include <optional>
#include <string>

#include "app/services.hpp"
#include "http/message.hpp"
#include "pipeline/upload_form.hpp"
#include "submissions/record.hpp"
#include "util/result.hpp"

namespace merid::server::submissions {

inline constexpr const char* kNotMember = "Case submissions are for members of a client firm.";
inline constexpr const char* kNotFound = "Submission not found";

// The caller's firm; fails Forbidden kNotMember for a caller without one.
Result<std::int64_t> caller_firm(const http::Principal& who);

// The submission when it belongs to the caller's firm; NotFound otherwise.
Result<Submission> firm_submission(store::Connection& c, const http::Principal& who,
                                   std::int64_t id);

// Creates a draft from the create request's body: `case_caption` (text or null) and
// `manifest`, flagged and estimated.
Result<Submission> create_draft(app::Services& s, const http::Principal& who,
                                const boost::json::object& body);

struct StoredEntry {
    std::int64_t submission_id = 0;
    std::string name;
    std::int64_t size = 0;
    std::string r2_key;
};
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const StoredEntry& e);

// Stores the form's file as the first not yet uploaded manifest entry of its name. Fails
// Invalid for no file, an empty file or a name outside the manifest, Conflict for a name
// already uploaded or a submission no longer a draft.
Result<StoredEntry> store_entry(app::Services& s, std::int64_t submission_id,
                                pipeline::UploadForm& form);

// Draft → submitted; the administrators are mailed. Fails Conflict for a submission that is not
// a draft, Invalid for one without an uploaded file.
Result<Submission> submit_draft(app::Services& s, const http::Principal& who, std::int64_t id);

}  // namespace merid::server::submissions
