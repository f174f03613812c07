#pragma once
// Text of a PDF, page by page, from its text layer.

#include <string>
#include <string_view>
#include <vector>

namespace merid::server::pipeline {

struct PageText {
    int page = 0;  // 1-based
    std::string text;
};

// Fails with std::runtime_error when the bytes are not a readable PDF (damaged, encrypted).
std::vector<PageText> pdf_pages(std::string_view bytes);

}  // namespace merid::server::pipeline
