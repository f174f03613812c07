#pragma once
// What the case's derived views are built from: its record, its live documents and their facts,
// with the lookups the rules share.

#include <boost/json.hpp>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "intelligence/fact.hpp"
#include "intelligence/store.hpp"

namespace merid::server::intelligence {

struct Conflict {
    std::string key;
    std::vector<const Fact*> facts;  // one per distinct value
};

class Material {
public:
    Material(std::int64_t case_id, CaseFacts record, std::vector<DocumentRef> documents,
             std::vector<Fact> facts);

    std::int64_t case_id() const { return case_id_; }
    const CaseFacts& record() const { return record_; }
    const std::vector<Fact>& facts() const { return facts_; }
    const std::vector<DocumentRef>& documents() const { return documents_; }
    const DocumentRef* document(std::int64_t id) const;

    // Facts of a key, in document order.
    std::vector<const Fact*> all(const std::string& key) const;
    // The first fact of a key, or null.
    const Fact* first(const std::string& key) const;
    // The distinct normal values of a key.
    std::set<std::string> values(const std::string& key) const;
    bool has_value(const std::string& key, const std::string& normalized) const;
    // Single-valued keys on which documents disagree.
    std::vector<Conflict> conflicts() const;
    // The largest height given, 0 when none.
    int height_feet() const;
    bool any_document_type(const std::string& prefix) const;

    // "Doc #12 ch.3 p.4", how briefings and passages name a fact's place.
    static std::string mention(const Fact& f);
    // A supporting passage: document, place and quote, with `page` and `source_locator`.
    boost::json::object passage(const Fact& f) const;
    // A SHA-256 over everything the views read, so a rebuild can tell whether anything changed.
    std::string digest() const;

private:
    std::int64_t case_id_;
    CaseFacts record_;
    std::vector<DocumentRef> documents_;
    std::vector<Fact> facts_;
};

// Reads the material of a case.
Material load_material(store::Connection& c, std::int64_t case_id);

}  // namespace merid::server::intelligence
