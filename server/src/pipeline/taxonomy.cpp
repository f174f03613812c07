/*
 * Answers whether a document-type key is known and which family it belongs to, both from one map
 * built out of embedded JSON.
 */
#include "pipeline/taxonomy.hpp"

#include <boost/json.hpp>
#include <stdexcept>
#include <unordered_map>

namespace merid::server::embedded {
extern const char* const kDocumentFamiliesJson;
}

namespace merid::server::pipeline {

namespace {

// type key → family key, read once from the embedded table.
const std::unordered_map<std::string, std::string>& families() {
    // Built on first use, and only once even when threads race for it. If parsing throws, the
    // caller gets the exception and the next call tries again.
    static const auto table = [] {
        std::unordered_map<std::string, std::string> out;
        const auto doc = boost::json::parse(embedded::kDocumentFamiliesJson);
        for (const auto& family : doc.as_array()) {
            const auto& f = family.as_object();
            const std::string key(f.at("key").as_string());
            for (const auto& type : f.at("types").as_array()) {
                // emplace keeps the first entry, so a type listed under two families belongs to
                // the earlier one.
                out.emplace(std::string(type.as_string()), key);
            }
        }
        if (out.empty()) throw std::logic_error("the document-type table is empty");
        return out;
    }();
    return table;
}

}  // namespace

bool is_document_type_key(std::string_view key) {
    return families().contains(std::string(key));
}

std::optional<std::string> family_of_type(std::string_view key) {
    auto it = families().find(std::string(key));
    if (it == families().end()) return std::nullopt;
    return it->second;
}

}  // namespace merid::server::pipeline
