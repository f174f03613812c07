#pragma once
// What reading one file yields, whatever its format.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "pipeline/text_layout.hpp"

namespace merid::server::pipeline::extract {

// The file itself cannot be read (damaged, encrypted, beyond a limit, not convertible): trying
// again never helps. The message tells the reader what is wrong and what to do.
class Unreadable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file carried inside another (an e-mail's attachment).
struct Attachment {
    std::string filename;
    std::string bytes;
};

struct Extraction {
    std::vector<PageText> pages;           // every page, in order; a page without text has ""
    int ocr_pages = 0;                     // pages read by OCR
    int blank_pages = 0;                   // OCR'd pages without any marks
    std::optional<double> ocr_confidence;  // mean word confidence 0..1 of the OCR'd pages
    std::string rendition;                 // searchable PDF of the OCR'd page images, or ""
    std::vector<Attachment> attachments;
};

}  // namespace merid::server::pipeline::extract
