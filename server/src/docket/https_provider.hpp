/*
 * Declares the docket source that keeps an address, a display name and a key from construction on
 * and answers the DocketProvider operations with them.
 */
#pragma once
// The court docket provider's HTTPS API (wire format in wire.hpp), through net/outbound.

#include <string>

#include "docket/provider.hpp"

namespace merid::server::docket {

class HttpsProvider final : public DocketProvider {
public:
    HttpsProvider(std::string base_url, std::string name, std::string key);

    std::string name() const override { return name_; }
    std::vector<ProviderCase> find_cases(const std::string& index_number,
                                         const std::optional<std::string>& court) override;
    EntryPage list_entries(const std::string& provider_case_id,
                           const std::optional<std::string>& page) override;
    void download(const std::string& provider_document_id,
                  const std::filesystem::path& to) override;
    std::string order_document(const std::string& provider_document_id) override;
    OrderState order_status(const std::string& order_id) override;

private:
    // Shared by the JSON operations; throws ProviderError for a status outside 2xx, so its callers
    // parse successful answers only.
    std::string call(const std::string& method, const std::string& path);

    // Held without trailing slashes, so a path can be appended directly.
    std::string base_;
    std::string name_;
    std::string key_;
};

}  // namespace merid::server::docket
