#pragma once
// Corrections to the case record that an answer's citations support: a cited passage naming a
// judge or county other than the one recorded is proposed as a correction, never applied. Values
// are compared as names (letter case and spacing aside; counties by their canonical name).

#include <boost/json.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chat/citation.hpp"
#include "store/database.hpp"

namespace merid::server::chat {

struct CorrectionProposal {
    std::string proposal_id;  // random, for the interface to refer to
    std::string field;        // assigned_judge | county
    std::string current_value;
    std::string corrected_value;
    std::int64_t source_document_id = 0;
    std::string source_quote;
    std::string rationale;
};

// The New York county a text names, by its canonical name: "COUNTY OF NEW YORK" is New York,
// "Kings County" is Kings, "county of richmond" is Richmond; nothing when it names none.
std::optional<std::string> county_in_text(const std::string& text);

// At most one proposal per field, from the first citation that contradicts a recorded value;
// none when the case records no value for the field.
std::vector<CorrectionProposal> correction_proposals(store::Connection& c, std::int64_t case_id,
                                                     const std::vector<Citation>& citations);

void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const CorrectionProposal& p);

}  // namespace merid::server::chat
