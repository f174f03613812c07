#pragma once
// The court docket provider, as the rest of the service sees it: find a case's docket records by
// index number and court, list a record's entries page by page, download a filed document, and
// order a court retrieval and read how it stands. Two implementations: the provider's HTTPS API
// (`https_provider`) and a local feed in the data directory for an installation with none.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace merid::server::app {
struct Config;
}

namespace merid::server::docket {

// One docket record the provider holds for an index number: the case's own, or another
// caption or source record filed under the same index.
struct ProviderCase {
    std::string provider_case_id;
    std::string case_number;  // the index number as the record gives it
    std::string caption;
    bool primary = true;
};

struct ProviderEntry {
    std::string provider_entry_id;
    std::optional<std::int64_t> docket_number;
    std::optional<std::string> filed_date;  // YYYY-MM-DD
    std::optional<std::string> entry_date;  // YYYY-MM-DD
    std::optional<std::string> document_name;
    std::optional<std::string> document_description;
    std::optional<std::string> entry_text;
    bool is_document = false;
    std::optional<std::string> provider_document_id;  // set when a filed document can be had
    bool requires_order = false;                      // the provider must fetch it from the court
};

struct EntryPage {
    std::vector<ProviderEntry> entries;
    std::optional<std::string> next_page;  // nothing on the last page
};

struct OrderState {
    enum class Stage { Pending, Ready, Failed } stage = Stage::Pending;
    std::optional<std::string> provider_document_id;  // to download once ready
    std::optional<std::string> error;
    int retry_after_seconds = 0;  // how long the provider asks us to wait before asking again
};

// Why a provider call did not succeed. `Busy` carries how long to wait (Retry-After).
struct ProviderError : std::runtime_error {
    enum class Kind { Refused, Quota, Busy, NotFound, BadDocument, Unavailable };
    Kind kind;
    int retry_after_seconds = 0;
    ProviderError(Kind k, const std::string& what, int retry_after = 0)
        : std::runtime_error(what), kind(k), retry_after_seconds(retry_after) {}
};

// The sentence shown when the provider turns the configured key away.
inline constexpr const char* kRefusedKey = "The court docket provider refused the configured key.";

class DocketProvider {
public:
    virtual ~DocketProvider() = default;
    // The name people see as the docket's source.
    virtual std::string name() const = 0;
    // The records filed under the index number in the court, the case's own first; empty when
    // the provider knows none.
    virtual std::vector<ProviderCase> find_cases(const std::string& index_number,
                                                 const std::optional<std::string>& court) = 0;
    // One page of a record's entries; `page` nothing for the first.
    virtual EntryPage list_entries(const std::string& provider_case_id,
                                   const std::optional<std::string>& page) = 0;
    // Writes the document's bytes to `to` (replacing it); throws ProviderError, leaving no
    // complete-looking file behind, when the transfer fails or is cut short.
    virtual void download(const std::string& provider_document_id,
                          const std::filesystem::path& to) = 0;
    // Asks the provider to retrieve the document from the court; returns the order's id.
    virtual std::string order_document(const std::string& provider_document_id) = 0;
    virtual OrderState order_status(const std::string& order_id) = 0;
};

// The provider the settings name: the HTTPS API when an address is configured, else the local
// feed under the data directory.
std::unique_ptr<DocketProvider> make_provider(const app::Config& config);

}  // namespace merid::server::docket
