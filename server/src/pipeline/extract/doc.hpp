#pragma once
// Word 97–2003 .doc through antiword, and catdoc for what antiword does not read (older Word);
// each runs as its own process, bounded in time and output.

#include <string_view>

#include "pipeline/extract/extraction.hpp"

namespace merid::server::pipeline::extract {

// Throws Unreadable when neither reader can convert the file (damaged, password-protected).
Extraction read_doc(std::string_view bytes);

}  // namespace merid::server::pipeline::extract
