/*
 * Answers the docket operations from JSON files and a folder of PDFs on disk. find_cases() turns
 * an index number into a feed file name and puts that name in front of each record id, so
 * list_entries() can split the id and reopen the file. Document ids name their feed file in the
 * same way, with "#" as the divider. Court orders are files too: order_document() writes one,
 * order_status() compares it with the clock and, once it is due, leaves a marker that download()
 * requires for documents needing an order.
 */
#include "docket/local_feed.hpp"

#include <algorithm>
#include <boost/json.hpp>
#include <cctype>
#include <chrono>
#include <fstream>
#include <sstream>

#include "util/crypto.hpp"
#include "util/json_read.hpp"

namespace merid::server::docket {

namespace json = boost::json;
namespace fs = std::filesystem;

namespace {

using util::string_field;

std::optional<std::string> opt_text(const json::object& o, std::string_view key) {
    const auto* v = o.if_contains(key);
    // Missing, non-string and empty values all read as nothing, so a feed may write "" for a field
    // it does not know.
    if (!v || !v->is_string() || v->as_string().empty()) return std::nullopt;
    return std::string(v->as_string());
}

ProviderEntry read_entry(const json::object& o) {
    ProviderEntry e;
    e.provider_entry_id = string_field(o, "entry_id");
    // Takes a JSON integer only; a number in quotes leaves docket_number unset.
    if (const auto* n = o.if_contains("docket_number"); n && n->is_int64())
        e.docket_number = n->as_int64();
    e.filed_date = opt_text(o, "filed_date");
    e.entry_date = opt_text(o, "entry_date");
    e.document_name = opt_text(o, "document_name");
    e.document_description = opt_text(o, "document_description");
    e.entry_text = opt_text(o, "entry_text");
    e.is_document = string_field(o, "kind") == "document";
    e.provider_document_id = opt_text(o, "document_id");
    // A missing or non-boolean flag means no order is needed. download() reads the raw entry by
    // the same rule, and the two must stay in step.
    const auto* order = o.if_contains("requires_order");
    e.requires_order = order && order->is_bool() && order->as_bool();
    return e;
}

// A provider document id of the feed: "<feed file stem>#<entry_id>".
struct FeedDoc {
    json::object entry;
    // Applies when the feed file gives no integer delay.
    int order_delay_seconds = 20;
};

// The part before "#" picks the file, then the whole id is compared: "152341-2022#7" opens
// 152341-2022.json and looks for an entry whose document_id is that full string. The entries of
// all records in the file are searched and the first match is returned as a copy.
std::optional<FeedDoc> find_doc(const fs::path& dir, const std::string& document_id) {
    const auto hash = document_id.find('#');
    if (hash == std::string::npos) return std::nullopt;
    const auto stem = document_id.substr(0, hash);
    // The stem comes from the caller's id and becomes part of a path, so a "/" or ".." is refused
    // before it can lead out of the feed folder.
    if (stem.find('/') != std::string::npos || stem.find("..") != std::string::npos)
        return std::nullopt;
    const auto feed = util::read_json_object_file(dir / (stem + ".json"));
    if (!feed) return std::nullopt;
    FeedDoc out;
    if (const auto* d = feed->if_contains("order_delay_seconds"); d && d->is_int64())
        out.order_delay_seconds = static_cast<int>(d->as_int64());
    const auto* records = feed->if_contains("records");
    if (!records || !records->is_array()) return std::nullopt;
    for (const auto& r : records->as_array()) {
        // Malformed records and entries are passed over, so one of them does not hide the rest of
        // the file.
        if (!r.is_object()) continue;
        const auto* entries = r.as_object().if_contains("entries");
        if (!entries || !entries->is_array()) continue;
        for (const auto& e : entries->as_array()) {
            if (e.is_object() && string_field(e.as_object(), "document_id") == document_id) {
                out.entry = e.as_object();
                return out;
            }
        }
    }
    return std::nullopt;
}

std::int64_t now_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Accepts a single path component. A name like "a..b" passes, because without a separator it is an
// ordinary file name.
bool safe_name(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name != "." && name != "..";
}

}  // namespace

fs::path feed_file_for(const fs::path& feed_dir, const std::string& index_number) {
    std::string stem;
    for (const char ch : index_number) {
        const auto u = static_cast<unsigned char>(ch);
        // "152341/2022" and "152341-2022" both open 152341-2022.json, so index numbers that differ
        // just in punctuation share a feed file. The unsigned char is needed because isalnum() is
        // undefined for negative values.
        stem += std::isalnum(u) || ch == '-' ? ch : '-';
    }
    return feed_dir / (stem + ".json");
}

LocalFeed::LocalFeed(fs::path feed_dir, int page_size)
    : dir_(std::move(feed_dir)), page_size_(page_size) {}

std::vector<ProviderCase> LocalFeed::find_cases(const std::string& index_number,
                                                const std::optional<std::string>&) {
    std::vector<ProviderCase> out;
    const auto feed = util::read_json_object_file(feed_file_for(dir_, index_number));
    if (!feed) return out;
    const auto* records = feed->if_contains("records");
    if (!records || !records->is_array()) return out;
    for (const auto& r : records->as_array()) {
        if (!r.is_object()) continue;
        const auto& o = r.as_object();
        ProviderCase c;
        // Gives ids such as "152341-2022/main". The stem holds no "/" because feed_file_for()
        // replaced it, so the first slash is the divider even when the record's own id contains
        // one.
        c.provider_case_id =
            feed_file_for({}, index_number).stem().string() + "/" + string_field(o, "case_id");
        c.case_number = string_field(o, "case_number");
        c.caption = string_field(o, "caption");
        const auto* primary = o.if_contains("primary");
        // A record counts as primary unless it says false; a missing or non-boolean flag leaves it
        // primary.
        c.primary = !primary || !primary->is_bool() || primary->as_bool();
        out.push_back(std::move(c));
    }
    // Puts the case's own record first, as the interface promises, and keeps the feed's order
    // within both groups.
    std::stable_partition(out.begin(), out.end(), [](const ProviderCase& c) { return c.primary; });
    return out;
}

EntryPage LocalFeed::list_entries(const std::string& provider_case_id,
                                  const std::optional<std::string>& page) {
    const auto slash = provider_case_id.find('/');
    if (slash == std::string::npos) throw ProviderError(ProviderError::Kind::NotFound, "no record");
    const auto stem = provider_case_id.substr(0, slash);
    const auto record_id = provider_case_id.substr(slash + 1);
    if (!safe_name(stem)) throw ProviderError(ProviderError::Kind::NotFound, "no record");
    const auto feed = util::read_json_object_file(dir_ / (stem + ".json"));
    if (!feed) throw ProviderError(ProviderError::Kind::NotFound, "no record");
    std::size_t first = 0;
    // The page token is the decimal offset of the first entry to read and must be one handed out
    // as next_page.
    if (page) first = static_cast<std::size_t>(std::stoul(*page));
    EntryPage out;
    const auto* records = feed->if_contains("records");
    if (!records || !records->is_array()) return out;
    for (const auto& r : records->as_array()) {
        if (!r.is_object() || string_field(r.as_object(), "case_id") != record_id) continue;
        const auto* entries = r.as_object().if_contains("entries");
        // A known record without an entries array is an empty last page, while a record id that
        // matches nothing ends in NotFound below.
        if (!entries || !entries->is_array()) return out;
        const auto& all = entries->as_array();
        for (std::size_t i = first; i < all.size() && out.entries.size() < std::size_t(page_size_);
             ++i) {
            if (all[i].is_object()) out.entries.push_back(read_entry(all[i].as_object()));
        }
        // With 120 entries and pages of 50 the tokens are "50" and "100"; at offset 100 the test
        // 150 < 120 fails and the listing ends. With exactly 100 entries it ends at offset 50,
        // without an empty page after it.
        if (first + std::size_t(page_size_) < all.size())
            out.next_page = std::to_string(first + std::size_t(page_size_));
        return out;
    }
    throw ProviderError(ProviderError::Kind::NotFound, "no record");
}

void LocalFeed::download(const std::string& provider_document_id, const fs::path& to) {
    const auto doc = find_doc(dir_, provider_document_id);
    if (!doc) {
        throw ProviderError(ProviderError::Kind::NotFound,
                            "The docket provider no longer holds this document.");
    }
    const auto file = string_field(doc->entry, "file");
    const auto* order = doc->entry.if_contains("requires_order");
    // The marker is written by order_status(), not when the order is placed, so a delay that runs
    // out releases nothing until somebody asks how the order stands. Hashing the document id gives
    // a name that is valid for a file whatever the id contains.
    if (order && order->is_bool() && order->as_bool() &&
        !fs::exists(dir_ / "orders" / ("ready-" + util::sha256_hex(provider_document_id)))) {
        throw ProviderError(ProviderError::Kind::NotFound,
                            "The court has not released this document yet.");
    }
    if (!safe_name(file) || !fs::is_regular_file(dir_ / "files" / file)) {
        throw ProviderError(ProviderError::Kind::NotFound,
                            "The docket provider no longer holds this document.");
    }
    std::error_code ec;
    // The error_code overload reports a failed copy through ec, so callers get a ProviderError
    // instead of a filesystem exception.
    fs::copy_file(dir_ / "files" / file, to, fs::copy_options::overwrite_existing, ec);
    if (ec) throw ProviderError(ProviderError::Kind::Unavailable, "The feed file is unreadable.");
}

std::string LocalFeed::order_document(const std::string& provider_document_id) {
    // Looked up before anything is written, both to turn away unknown ids and to get the delay of
    // the feed file.
    const auto doc = find_doc(dir_, provider_document_id);
    if (!doc) {
        throw ProviderError(ProviderError::Kind::NotFound,
                            "The docket provider no longer holds this document.");
    }
    fs::create_directories(dir_ / "orders");
    const auto id = "order-" + util::random_token(12);
    json::object o;
    o["document_id"] = provider_document_id;
    // Placing time and delay are both stored with the order, so a later change to the feed's delay
    // does not move the moment this order comes due.
    o["placed_at"] = now_seconds();
    o["ready_after"] = doc->order_delay_seconds;
    std::ofstream(dir_ / "orders" / (id + ".json")) << json::serialize(o);
    return id;
}

OrderState LocalFeed::order_status(const std::string& order_id) {
    OrderState s;
    // The id becomes a file name, so one that is not a plain name is treated like an unknown
    // order.
    const auto o = safe_name(order_id)
                       ? util::read_json_object_file(dir_ / "orders" / (order_id + ".json"))
                       : std::nullopt;
    if (!o) {
        s.stage = OrderState::Stage::Failed;
        s.error = "The court retrieval order is unknown to the docket provider.";
        return s;
    }
    const auto placed = o->at("placed_at").to_number<std::int64_t>();
    const auto after = o->at("ready_after").to_number<std::int64_t>();
    const auto document_id = string_field(*o, "document_id");
    const auto left = placed + after - now_seconds();
    if (left > 0) {
        // The stage is still Pending by default. With 95 seconds left the caller is told to wait
        // 30, with 12 left it is told 12.
        s.retry_after_seconds = static_cast<int>(std::min<std::int64_t>(left, 30));
        return s;
    }
    // This marker is what lets download() hand the document out. Asking again after that rewrites
    // the same file, as its name depends on the document alone.
    std::ofstream(dir_ / "orders" / ("ready-" + util::sha256_hex(document_id))) << order_id;
    s.stage = OrderState::Stage::Ready;
    s.provider_document_id = document_id;
    return s;
}

}  // namespace merid::server::docket
