#pragma once

#include <string>

namespace merid::server::pdf {

struct RenderedPdf {
    std::string bytes;  // a complete PDF file
    int page_count = 0;
};

}  // namespace merid::server::pdf
