/*
 * Looks up legal authorities in a JSON catalogue embedded in the program and reshapes the matching
 * entry for a snapshot. Both public functions go through catalogue, which holds the one parsed
 * copy.
 */
#include "intelligence/authorities.hpp"

namespace merid::server::embedded {
extern const char* const kLegalAuthoritiesJson;
}

namespace merid::server::intelligence {

namespace json = boost::json;

namespace {

const json::object& catalogue() {
    // Parsed on the first call and shared afterwards; C++ makes this initialisation thread-safe.
    static const json::object c = json::parse(embedded::kLegalAuthoritiesJson).as_object();
    return c;
}

}  // namespace

json::value authority_entry(const std::string& selection_key) {
    const auto& c = catalogue();
    for (const auto& v : c.at("authorities").as_array()) {
        const auto& a = v.as_object();
        if (a.at("selection_key").as_string() != selection_key) continue;
        json::object binding;
        binding["official_source_status"] = a.at("official_source_status");
        binding["official_reporter_citation"] = a.at("official_reporter_citation");
        // Optional fields are copied only if present, while at throws when a required one is
        // missing.
        if (const auto* uri = a.if_contains("official_source_uri")) {
            binding["official_source_uri"] = *uri;
        }
        // A gap entry also has to carry gap_code. The check date comes from the catalogue, not
        // from the entry.
        if (a.at("official_source_status").as_string() == "gap") {
            json::object gap;
            gap["code"] = a.at("gap_code");
            gap["checked_at"] = c.at("checked_at");
            if (const auto* cat = a.if_contains("catalog_uri")) gap["catalog_uri"] = *cat;
            binding["official_source_gap"] = std::move(gap);
        }
        json::object out;
        out["caption"] = a.at("caption");
        out["citation"] = a.at("citation");
        out["kind"] = a.at("kind");
        out["checked_at"] = c.at("checked_at");
        out["official_source_binding"] = std::move(binding);
        return out;
    }
    return nullptr;
}

std::string authorities_version() {
    return std::string(catalogue().at("catalog_version").as_string());
}

}  // namespace merid::server::intelligence
