#pragma once
// A person's correction of a document's type: the intelligence derived under the old type goes
// and the document is processed again under the new one.

#include <boost/json.hpp>
#include <cstdint>
#include <string>

#include "documents/store.hpp"

namespace merid::server::documents {

struct TypeCorrection {
    std::int64_t document_id = 0;
    std::string document_type;
    std::string previous_type;
    bool intelligence_deleted = false;
};

// Confirms the type, schedules reprocessing unless a run is already waiting and notes the
// change on the case's thread, in one transaction. The type must be a known type key.
TypeCorrection correct_type(store::Connection& c, const DocumentRef& d, const std::string& type,
                            std::int64_t by_user);

// The correction with the type's family; reprocessing is always scheduled on the job queue.
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const TypeCorrection& t);

}  // namespace merid::server::documents
