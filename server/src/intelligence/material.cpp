/*
 * Holds one case's record, documents and facts in memory and answers lookups over them by linear
 * scan, in the order they were loaded. load_material fills it with three store reads, and no
 * method changes it afterwards. Several lookups return pointers into its own vectors, so those
 * pointers are good only while this Material lives. The conflict and height lookups build on the
 * plainer ones, comparing normalized values and not the wording.
 */
#include "intelligence/material.hpp"

#include <algorithm>

#include "chat/citation.hpp"
#include "util/crypto.hpp"

namespace merid::server::intelligence {

namespace json = boost::json;

namespace {

// Keys with one true value per case: documents giving two values disagree.
constexpr const char* kSingleValued[] = {"accident.date", "accident.height_feet",
                                         "accident.harness", "accident.anchorage"};

}  // namespace

Material::Material(std::int64_t case_id, CaseFacts record, std::vector<DocumentRef> documents,
                   std::vector<Fact> facts)
    : case_id_(case_id),
      record_(std::move(record)),
      documents_(std::move(documents)),
      facts_(std::move(facts)) {}

const DocumentRef* Material::document(std::int64_t id) const {
    for (const auto& d : documents_) {
        if (d.id == id) return &d;
    }
    return nullptr;
}

std::vector<const Fact*> Material::all(const std::string& key) const {
    std::vector<const Fact*> out;
    for (const auto& f : facts_) {
        if (f.key == key) out.push_back(&f);
    }
    return out;
}

const Fact* Material::first(const std::string& key) const {
    for (const auto& f : facts_) {
        if (f.key == key) return &f;
    }
    return nullptr;
}

std::set<std::string> Material::values(const std::string& key) const {
    std::set<std::string> out;
    for (const auto& f : facts_) {
        if (f.key == key) out.insert(f.normalized);
    }
    return out;
}

bool Material::has_value(const std::string& key, const std::string& normalized) const {
    return values(key).count(normalized) > 0;
}

std::vector<Conflict> Material::conflicts() const {
    std::vector<Conflict> out;
    for (const auto* key : kSingleValued) {
        Conflict c{key, {}};
        // Keeps the first fact for each normalized value. Heights of "8", "8" and "10" leave two
        // facts and make a conflict; "8" and "8" leave one and are dropped below.
        std::set<std::string> seen;
        for (const auto* f : all(key)) {
            if (seen.insert(f->normalized).second) c.facts.push_back(f);
        }
        if (c.facts.size() > 1) out.push_back(std::move(c));
    }
    return out;
}

int Material::height_feet() const {
    int best = 0;
    // The set sorts as text, with "10" before "8", so the largest is found by number. stoi reads
    // the leading digits, so "12 feet" counts as 12, and a value that does not start with a number
    // throws and is skipped.
    for (const auto& v : values("accident.height_feet")) {
        try {
            best = std::max(best, std::stoi(v));
        } catch (const std::exception&) {
        }
    }
    return best;
}

bool Material::any_document_type(const std::string& prefix) const {
    // rfind from position 0 can match only at the start, which makes this a prefix test; an empty
    // prefix matches whenever there is a document.
    return std::any_of(documents_.begin(), documents_.end(),
                       [&](const DocumentRef& d) { return d.document_type.rfind(prefix, 0) == 0; });
}

std::string Material::mention(const Fact& f) {
    return chat::mention(f.document_id, f.chunk_index, f.page);
}

json::object Material::passage(const Fact& f) const {
    // Null when the fact's document is not among those loaded; the citation then goes without a
    // filename.
    const auto* doc = document(f.document_id);
    json::object loc;
    loc["page_start"] = f.page;
    loc["page_end"] = f.page;
    loc["char_start"] = f.char_start;
    loc["char_end"] = f.char_end;
    loc["citation_text"] = mention(f);
    json::object p;
    // Built from place alone, so it stays the same across rebuilds while the range does: document
    // 12, units 340 to 365 gives "fact-12-340-365". Two facts over one range share an id.
    p["passage_id"] = "fact-" + std::to_string(f.document_id) + "-" + std::to_string(f.char_start) +
                      "-" + std::to_string(f.char_end);
    p["document_id"] = f.document_id;
    p["citation_text"] = mention(f) + (doc ? " — " + doc->filename : std::string());
    p["verbatim_quote"] = f.quote;
    p["page"] = f.page;
    p["chunk_index"] = f.chunk_index;
    p["source_locator"] = std::move(loc);
    return p;
}

std::string Material::digest() const {
    util::Sha256 h;
    const auto field = [&](const std::string& s) {
        h.update(s);
        // Ends every field, so that "ab" then "c" does not hash like "a" then "bc".
        h.update(std::string_view("\x1f", 1));
    };
    field(record_.caption);
    field(record_.county);
    field(record_.court);
    field(record_.case_stage);
    field(record_.next_appearance);
    for (const auto& d : documents_) {
        field(std::to_string(d.id));
        field(d.filename);
        field(d.document_type);
        field(d.document_date);
    }
    // Order counts: the same facts loaded in another order give another digest.
    for (const auto& f : facts_) {
        field(f.key);
        field(f.normalized);
        field(std::to_string(f.document_id));
        field(std::to_string(f.char_start));
        field(std::to_string(f.char_end));
        field(f.quote);
    }
    return h.hex_digest();
}

Material load_material(store::Connection& c, std::int64_t case_id) {
    return Material(case_id, case_record(c, case_id), live_documents(c, case_id),
                    case_facts(c, case_id));
}

}  // namespace merid::server::intelligence
