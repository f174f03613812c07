#pragma once
// Each exhibit as PDF pages: a PDF as it is, an image as pages, a word-processing document or
// mail message as its extracted text typeset.

#include <optional>
#include <string>

#include "documents/files.hpp"
#include "exhibits/store.hpp"
#include "store/database.hpp"

namespace merid::server::exhibits {

// The exhibit's pages as PDF bytes, or nothing with `reason` saying why it cannot be bound.
std::optional<std::string> exhibit_pdf(store::Connection& c, const documents::FileStore& files,
                                       const ExhibitSource& source, const std::string& name,
                                       std::string& reason);

}  // namespace merid::server::exhibits
