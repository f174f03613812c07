#pragma once
// The document-type taxonomy the service accepts: the family table shared with the interface,
// compiled into the binary.

#include <optional>
#include <string>
#include <string_view>

namespace merid::server::pipeline {

bool is_document_type_key(std::string_view key);

// The family key ("FAM-…") a type key belongs to, or nothing for an unknown key.
std::optional<std::string> family_of_type(std::string_view key);

}  // namespace merid::server::pipeline
