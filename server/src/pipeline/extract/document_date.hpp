#pragma once
// The date a document bears, found in its file name or, failing that, early in its text.

#include <optional>
#include <string>
#include <string_view>

namespace merid::server::pipeline::extract {

// "YYYY-MM-DD", or nothing. Recognises 2024-03-05, 20240305, 03/05/2024, 3-5-24 (month first)
// and "March 5, 2024"; only real calendar days from 1950 to 2099.
std::optional<std::string> find_document_date(std::string_view filename, std::string_view text);

}  // namespace merid::server::pipeline::extract
