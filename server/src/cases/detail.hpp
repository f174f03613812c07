#pragma once
// The full case record the case page reads. Values come from the store as they are; parts that
// nothing has produced yet (no briefing, no analysis) are left out rather than invented.

#include <boost/json.hpp>
#include <cstdint>

#include "store/database.hpp"

namespace merid::server::cases {

namespace json = boost::json;

// The record of a case the caller may see (callers check access first).
json::object case_detail(store::Connection& c, std::int64_t case_id);

// One document as the case page and the pipeline read it.
json::object document_record(const store::Statement& st);

// The SELECT list that document_record reads, over `documents d`.
extern const char* const kDocumentColumns;

// The case's notes in display order (newest first).
json::array case_notes(store::Connection& c, std::int64_t case_id);

// One note by id.
json::object note_record(store::Connection& c, std::int64_t note_id);

}  // namespace merid::server::cases
