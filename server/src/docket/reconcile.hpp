#pragma once
// Pairs the case's unlinked docket rows with documents already in the case, on evidence, best
// tier first: `source_id` (the document came from this provider document), `doc_number` (its
// NYSCEF number in the file name or the first-page stamp), `mirror` (a twin row of a related
// source is linked to it) and `title+date` (title and filing date agree). Declined pairs are
// never offered again. Documents are indexed by number, date and source id, so the work grows
// with rows plus documents, not their product.

#include <boost/json.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/database.hpp"
#include "util/result.hpp"

namespace merid::server::docket {

struct Candidate {
    std::int64_t docket_entry_id = 0;
    std::int64_t document_id = 0;
    std::string document_filename;
    std::optional<std::string> document_type, document_date;
    std::string candidate_key;
    std::optional<std::int64_t> docket_number;
    std::optional<std::string> source_case_number, docket_filed_date, docket_title;
    std::optional<std::string> unicourt_document_id;
    std::string tier;
    std::vector<std::string> signals;
};

void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const Candidate& c);

// The fields a client sends back with a link or decline, as it was offered.
struct CandidateEcho {
    std::int64_t document_id = 0;
    std::optional<std::string> candidate_key;
    std::optional<std::int64_t> docket_number;
    std::optional<std::string> source_case_number, docket_filed_date, docket_title;
    std::optional<std::string> unicourt_document_id;
};

// The digest that names a candidate: over the entry, the document and the fields sent back.
std::string candidate_key(std::int64_t entry_id, const CandidateEcho& fields);

// The NYSCEF document number a file name or a first-page stamp gives, if any.
std::optional<std::int64_t> nyscef_number_in(const std::string& text);

// Every open candidate of the case.
std::vector<Candidate> reconcile_case(store::Connection& c, std::int64_t case_id);

// Links the entry (or, when it changed under the candidate, the twin that now carries the
// candidate) to the document; answers the entry linked. Fails Conflict with "changed" or
// "no longer" when the candidate is stale.
Result<std::int64_t> link_candidate(store::Connection& c, std::int64_t case_id,
                                    std::int64_t entry_id, const CandidateEcho& echo,
                                    std::int64_t user_id);

// Remembers that the document is not the entry's, for good.
Result<void> decline_candidate(store::Connection& c, std::int64_t case_id, std::int64_t entry_id,
                               const CandidateEcho& echo, const std::string& reason,
                               std::int64_t user_id);

// Clears the entry's link; its candidates are offered again.
Result<void> unlink_docket_entry(store::Connection& c, std::int64_t case_id, std::int64_t entry_id,
                                 std::int64_t user_id);

}  // namespace merid::server::docket
