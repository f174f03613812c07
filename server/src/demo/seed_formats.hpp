#pragma once
// The demo's documents in the other accepted formats, and the outcomes processing gives them: a
// short scan, a faxed multi-page TIFF, site photographs, Word letters and an e-mail carrying a
// PDF, and in two cases the files a person must look at (a damaged download, a
// password-protected PDF past its retries, an illegible fax, a dismissed file). They are filed
// like the PDFs and read by the service's own processing runs.

#include <cstddef>
#include <string>
#include <vector>

#include "demo/content/portfolio.hpp"

namespace merid::server::demo {

enum class Aftercare {
    None,
    RetryLimit,  // retried by people up to the retry limit, so a person must decide
    Dismiss,     // processed first, then dismissed by the case's lead attorney
};

struct FormatDocument {
    std::size_t case_pos = 0;  // index into the portfolio
    std::string filename;
    std::string content_type;
    std::string source;
    std::string document_date;  // YYYY-MM-DD, or empty
    std::string bytes;
    Aftercare aftercare = Aftercare::None;
};

// The documents for the portfolio, the same bytes for the same portfolio. They go to the fourth
// and fifth case of each firm, so a portfolio of fewer cases holds none.
std::vector<FormatDocument> format_documents(const std::vector<content::CaseSpec>& cases);

}  // namespace merid::server::demo
