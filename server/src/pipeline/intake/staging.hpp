#pragma once
// Decisions on held intake files. Each applies once, to a pending hold of a case the caller may
// see, and records who decided and when: approve files it to its matched case, reassign to a
// case of the caller's choosing (both queue it for processing as an upload is); reject keeps
// the row and lets the bytes go.

#include <boost/json.hpp>
#include <cstdint>

#include "app/services.hpp"
#include "http/message.hpp"
#include "util/result.hpp"

namespace merid::server::pipeline::intake {

struct Decision {
    std::int64_t intake_id = 0;
    std::string staging_status;
    std::optional<std::int64_t> case_id;      // where it was filed
    std::optional<std::int64_t> document_id;  // the document it became
};
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const Decision& d);

// NotFound for a hold the caller may not see (or a match case they may not see), Conflict when
// it is not pending, Invalid when it has no case match.
Result<Decision> approve_hold(app::Services& s, const http::Principal& who, std::int64_t id);
Result<Decision> reject_hold(app::Services& s, const http::Principal& who, std::int64_t id);
// NotFound also for a target case the caller may not see.
Result<Decision> reassign_hold(app::Services& s, const http::Principal& who, std::int64_t id,
                               std::int64_t case_id);

// The holds of the caller's visible cases, newest first, in the list's answer shape.
boost::json::array list_holds(app::Services& s, const http::Principal& who, int limit);

}  // namespace merid::server::pipeline::intake
