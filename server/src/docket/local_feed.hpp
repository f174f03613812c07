#pragma once
// The docket source of an installation with no provider configured: one JSON file per index
// number in `<data dir>/docket-feed/` (the index with "/" written as "-"), the filed PDFs in its
// `files/` folder, and court orders that finish a set delay after they were placed (recorded in
// `orders/`, so they survive a restart).
//
// A feed file: {"order_delay_seconds": n, "records": [{"case_id", "case_number", "caption",
// "primary", "entries": [{"entry_id", "docket_number", "filed_date", "entry_date",
// "document_name", "document_description", "entry_text", "kind" ("document" | "event"),
// "document_id", "file", "requires_order"}]}]}

#include <filesystem>
#include <string>

#include "docket/provider.hpp"

namespace merid::server::docket {

inline constexpr const char* kLocalFeedName = "Local docket feed";

// The feed file of an index number under `feed_dir`.
std::filesystem::path feed_file_for(const std::filesystem::path& feed_dir,
                                    const std::string& index_number);

class LocalFeed final : public DocketProvider {
public:
    explicit LocalFeed(std::filesystem::path feed_dir, int page_size = 50);

    std::string name() const override { return kLocalFeedName; }
    std::vector<ProviderCase> find_cases(const std::string& index_number,
                                         const std::optional<std::string>& court) override;
    EntryPage list_entries(const std::string& provider_case_id,
                           const std::optional<std::string>& page) override;
    void download(const std::string& provider_document_id,
                  const std::filesystem::path& to) override;
    std::string order_document(const std::string& provider_document_id) override;
    OrderState order_status(const std::string& order_id) override;

private:
    std::filesystem::path dir_;
    int page_size_;
};

}  // namespace merid::server::docket
