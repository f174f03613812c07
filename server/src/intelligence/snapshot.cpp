/*
 * Builds the sealed form of a case's analysis and tells when the record has moved on from it.
 * build_snapshot turns facts and evidence states into edges, for and against, then indexes each
 * edge's fact and authorities, checks them, and writes everything as canonical text with a SHA-256
 * digest. The record manifest ties the two halves together: its digest goes into the sealed text,
 * and refresh_staleness compares the stored manifest with one made from the live documents.
 * snapshot_record joins the sealed text with the row's review and staleness columns for reading.
 */
#include "intelligence/snapshot.hpp"

#include <algorithm>
#include <map>

#include "intelligence/authorities.hpp"
#include "util/crypto.hpp"

namespace merid::server::intelligence {

namespace json = boost::json;

namespace {

// Walks the value recursively and sorts the keys of each object, so two objects that differ only
// in insertion order give the same text and digest. Arrays keep their order, which carries
// meaning.
void write_canonical(const json::value& v, std::string& out) {
    if (v.is_object()) {
        const auto& o = v.as_object();
        std::vector<std::string_view> keys;
        for (const auto& kv : o) keys.push_back(kv.key());
        std::sort(keys.begin(), keys.end());
        out += '{';
        bool first = true;
        for (const auto k : keys) {
            if (!first) out += ',';
            first = false;
            // Keys go through the serializer to get their quotes and escapes.
            out += json::serialize(json::string(k));
            out += ':';
            write_canonical(o.at(k), out);
        }
        out += '}';
    } else if (v.is_array()) {
        out += '[';
        bool first = true;
        for (const auto& e : v.as_array()) {
            if (!first) out += ',';
            first = false;
            write_canonical(e, out);
        }
        out += ']';
    } else {
        out += json::serialize(v);
    }
}

// Names a fact by document and byte range, such as "fact:12:340-358". The key is not part of it,
// so two facts over the same range share one reference.
std::string fact_ref(const Fact& f) {
    return "fact:" + std::to_string(f.document_id) + ":" + std::to_string(f.char_start) + "-" +
           std::to_string(f.char_end);
}

struct Edge {
    std::string id, proposition;
    // Borrowed from the Material given to build_snapshot, which must outlive the edge. It is not
    // null in a listed edge, because add skips missing facts.
    const Fact* fact = nullptr;
    std::string direction;  // supports | undercuts
    double confidence = 0;
    std::vector<std::string> authorities;
    std::string rule;                 // the rule that proposed it
    std::vector<std::string> tokens;  // the fact's words the rule matched
};

json::object edge_json(const Edge& e) {
    json::array refs;
    for (const auto& a : e.authorities) refs.emplace_back(a);
    json::array tokens;
    for (const auto& t : e.tokens) tokens.emplace_back(t);
    json::object rationale;
    rationale["method"] = "rule:" + e.rule;
    rationale["matched_tokens"] = std::move(tokens);
    rationale["lexical_score"] = 1.0;
    json::object o;
    o["edge_id"] = e.id;
    o["proposition"] = e.proposition;
    o["fact_ref"] = fact_ref(*e.fact);
    o["direction"] = e.direction;
    o["confidence"] = e.confidence;
    o["authority_refs"] = std::move(refs);
    o["rationale"] = std::move(rationale);
    return o;
}

// Throws when the analysis lacks the section or its state, so build_snapshot needs an entry for
// each section it asks about.
std::string state_of(const json::object& analysis, const char* key) {
    return std::string(
        analysis.at("element_breakdown").at(key).as_object().at("evidence_state").as_string());
}

}  // namespace

std::string canonical_json(const json::value& v) {
    std::string out;
    write_canonical(v, out);
    return out;
}

// Each document becomes an array of id, type and filename. The manifests are compared as text, so
// the order of the documents counts as well.
std::string record_manifest(const std::vector<DocumentRef>& documents) {
    json::array a;
    for (const auto& d : documents) a.emplace_back(json::array{d.id, d.document_type, d.filename});
    return json::serialize(a);
}

SealedContent build_snapshot(const Material& m, const json::object& analysis,
                             const std::string& manifest,
                             const std::function<bool(const Fact&)>& quote_holds) {
    std::vector<Edge> applications, counter;
    const auto* height = m.first("accident.height_feet");
    const auto* equipment = m.first("accident.equipment");
    const auto* type = m.first("accident.type");
    const auto* directed = m.first("accident.directed_by");
    const auto* harness = m.first("accident.harness");
    const auto* anchorage = m.first("accident.anchorage");
    const auto* sub_carrier = m.first("coverage.sub_carrier");
    const auto* response = m.first("coverage.response");
    const auto pleaded = m.all("nycrr.pleaded");
    const auto s240 = state_of(analysis, "240(1)");
    const auto s241 = state_of(analysis, "241(6)");
    const auto s200 = state_of(analysis, "200");
    // One counter serves both lists, so edge ids are unique across the snapshot: two applications
    // and one counterapplication get edge-1, edge-2 and edge-3.
    int n = 0;
    const auto add = [&](std::vector<Edge>& list, const Fact* f, std::string proposition,
                         std::string direction, double confidence,
                         std::vector<std::string> authorities, std::string rule) {
        // A missing fact means no edge and uses up no number, so the calls below can pass pointers
        // that may be null.
        if (!f) return;
        Edge e;
        e.id = "edge-" + std::to_string(++n);
        e.proposition = std::move(proposition);
        e.fact = f;
        e.direction = std::move(direction);
        e.confidence = confidence;
        e.authorities = std::move(authorities);
        e.rule = std::move(rule);
        // The key and normal form are kept to show what the rule matched.
        e.tokens = {f->key, f->normalized};
        list.push_back(std::move(e));
    };
    if (s240 == "evidence_present") {
        // The height is the better ground; the accident type stands in when no document gives a
        // height.
        add(applications, height ? height : type,
            "Labor Law § 240(1) applies: the injury flowed from an elevation differential against "
            "which a safety device was required.",
            "supports", 0.8, {"lab-240-1", "runner-2009", "rocovich-1991"}, "elevation_device");
        add(applications, equipment,
            "The device involved did not give proper protection, which is the statutory "
            "violation under § 240(1).",
            "supports", 0.7, {"lab-240-1", "blake-2003"}, "device_failure");
    } else if (s240 == "not_applicable") {
        add(counter, type,
            "Labor Law § 240(1) does not reach a same-level accident without an elevation-related "
            "risk.",
            "undercuts", 0.8, {"lab-240-1", "ross-1993"}, "same_level");
    }
    // Both facts are required: a harness without a place to tie it does not support this argument.
    // The test does not depend on the § 240(1) state.
    if (harness && harness->normalized == "provided" && anchorage &&
        anchorage->normalized == "available") {
        add(counter, anchorage,
            "An adequate device and anchorage were available; the worker's own choice not to use "
            "them may be the sole proximate cause.",
            "undercuts", 0.6, {"blake-2003", "cahill-2004"}, "sole_proximate_cause");
    }
    if (s241 == "evidence_present") {
        for (const auto* f : pleaded) {
            add(applications, f,
                "Labor Law § 241(6) is predicated on a pleaded, specific Industrial Code section "
                "(12 NYCRR " +
                    f->normalized + ") that fits the accident.",
                "supports", 0.6, {"lab-241-6", "ross-1993", "misicki-2009"}, "pleaded_section");
            // Only the first pleaded section becomes an edge, even when several are pleaded.
            break;
        }
        add(counter, pleaded.empty() ? nullptr : pleaded.front(),
            "Comparative fault is a defence to § 241(6) and reduces any recovery.", "undercuts",
            0.5, {"lab-241-6", "rizzuto-1998"}, "comparative_fault");
    } else if (!pleaded.empty()) {
        // Reached for any § 241(6) state other than "evidence_present", provided that a section
        // was pleaded.
        add(counter, pleaded.front(),
            "The pleaded Industrial Code sections do not fit the accident, so § 241(6) fails.",
            "undercuts", 0.6, {"lab-241-6", "ross-1993"}, "section_mismatch");
    }
    if (s200 == "insufficient_proof" && directed) {
        add(counter, directed,
            "The employer's foreman directed the work; without supervisory control by the owner or "
            "general contractor, § 200 and common-law negligence fail.",
            "undercuts", 0.7, {"lab-200", "comes-1993"}, "supervisory_control");
    }
    if (response && response->normalized == "disclaimer") {
        add(counter, response,
            "The subcontractor's carrier disclaimed; the disclaimer must have been timely under "
            "Insurance Law § 3420(d)(2) and can be contested.",
            "supports", 0.5, {"ins-3420-d-2"}, "disclaimer_timeliness");
    } else if (sub_carrier) {
        // The tender edge is made only when the response found is not a disclaimer, or when there
        // is no response.
        add(applications, sub_carrier,
            "Defense and indemnity were tendered to the subcontractor's carrier as additional "
            "insurer.",
            "supports", 0.5, {"ins-3420-d-2"}, "tender");
    }

    // The source index: every fact an edge rests on, and every authority cited.
    json::object facts, authorities;
    // An ordered set, so the list of authority references comes out sorted and free of repeats.
    std::set<std::string> authority_keys;
    json::array errors;
    std::size_t validated_edges = 0;
    std::set<std::string> validated_facts;
    json::array app_json, counter_json;
    const auto index_edge = [&](const Edge& e, json::array& out) {
        const auto ref = fact_ref(*e.fact);
        // Asked for every edge, even when its fact is already indexed, because the answer decides
        // whether this edge counts as validated.
        const bool holds = quote_holds(*e.fact);
        // Edges that share a reference share one entry, written by the first of them. Applications
        // are indexed before counterapplications.
        if (!facts.contains(ref)) {
            const auto* doc = m.document(e.fact->document_id);
            json::object loc;
            loc["page_number"] = e.fact->page;
            loc["char_start"] = e.fact->char_start;
            loc["char_end"] = e.fact->char_end;
            // The document may be absent from the material, in which case the citation goes
            // without a filename.
            loc["citation_text"] =
                Material::mention(*e.fact) + (doc ? " — " + doc->filename : std::string());
            loc["source_artifact_id"] = "chunk:" + std::to_string(e.fact->chunk_id);
            loc["rendition"] = "document_text";
            loc["segment_index"] = e.fact->chunk_index;
            loc["region"] = nullptr;
            json::object f;
            f["document_id"] = e.fact->document_id;
            f["verbatim_quote"] = e.fact->quote;
            f["subject"] = e.fact->key;
            f["predicate"] = "is";
            f["object_text"] = e.fact->value;
            // Separates what the fixed rules found from what a model proposed, for whoever reviews
            // the snapshot.
            f["review_state"] = e.fact->method == "rule" ? "machine_extracted" : "model_extracted";
            f["locator"] = std::move(loc);
            facts[ref] = std::move(f);
        }
        bool ok = holds;
        if (!holds) errors.emplace_back("quote of " + ref + " no longer matches its document");
        for (const auto& a : e.authorities) {
            auto entry = authority_entry(a);
            if (entry.is_null()) {
                ok = false;
                // An unknown authority gets an error and no index entry, and the loop goes on so
                // that the edge's other authorities are still indexed.
                errors.emplace_back("authority " + a + " is not in the reviewed catalogue");
                continue;
            }
            authority_keys.insert(a);
            authorities[a] = std::move(entry);
        }
        if (ok) {
            ++validated_edges;
            validated_facts.insert(ref);
        }
        // The edge is written whether or not it passed. A failure shows in the validation counts
        // and errors, not as a missing edge.
        out.emplace_back(edge_json(e));
    };
    for (const auto& e : applications) index_edge(e, app_json);
    for (const auto& e : counter) index_edge(e, counter_json);

    json::array gaps, refs;
    for (const auto& k : authority_keys) {
        refs.emplace_back(k);
        const auto& b = authorities.at(k).as_object().at("official_source_binding").as_object();
        // Authorities whose official source is marked as a gap are listed again under the memo's
        // unresolved items.
        if (b.at("official_source_status").as_string() == "gap") gaps.emplace_back(k);
    }
    json::array conflicts;
    for (const auto& c : m.conflicts()) {
        std::string values;
        for (const auto* f : c.facts) {
            // Builds one line from all sides, for example "10 (first source) vs 12 (second
            // source)".
            values +=
                (values.empty() ? "" : " vs ") + f->normalized + " (" + Material::mention(*f) + ")";
        }
        json::object o;
        o["description"] = "Documents disagree on " + c.key + ": " + values;
        o["key"] = c.key;
        conflicts.emplace_back(std::move(o));
    }
    json::array missing;
    // These keys are reported when no document states them; other absent facts are not mentioned.
    for (const auto* key : {"accident.date", "accident.height_feet", "accident.directed_by",
                            "nycrr.pleaded", "coverage.tender_date"}) {
        if (!m.first(key)) {
            json::object o;
            o["description"] = std::string("No document of the record states ") + key + ".";
            o["step"] = key;
            missing.emplace_back(std::move(o));
        }
    }
    // The receipt pins the scope, the corpus of facts and the record.
    std::string leaves;
    for (const auto& kv : facts) {
        // Each leaf hashes a reference with its quote, so a change in either changes the root.
        // Leaves are joined in the order the facts were indexed, and only facts that an edge rests
        // on take part.
        leaves += util::sha256_hex(std::string(kv.key()) + "\n" +
                                   std::string(kv.value().at("verbatim_quote").as_string()));
    }
    std::string scope = "case:" + std::to_string(m.case_id());
    // Holds ids alone, for example "case:7|12|15". Retyping a document leaves this digest as it is
    // but changes the manifest digest below.
    for (const auto& d : m.documents()) scope += "|" + std::to_string(d.id);
    json::object receipt;
    receipt["scope_digest"] = util::sha256_hex(scope);
    receipt["corpus_root"] = util::sha256_hex(leaves);
    receipt["corpus_version"] = std::string(kExtractorVersion) + "+" + authorities_version();
    receipt["record_manifest_digest"] = util::sha256_hex(manifest);

    json::object law;
    law["authority_refs"] = refs;
    law["current_law_status"] = "requires_attorney_official_source_receipt";
    json::object unresolved;
    unresolved["included_edges"] = json::array{};
    unresolved["review_exclusions"] = json::array{};
    unresolved["authority_gaps"] = std::move(gaps);
    json::object conclusion;
    conclusion["statement"] = "§ 240(1): " + s240 + "; § 241(6): " + s241 + "; § 200: " + s200 +
                              ". " + std::string(analysis.at("record_status_summary").as_string());
    json::object memo;
    memo["conclusion"] = std::move(conclusion);
    memo["applications"] = std::move(app_json);
    memo["counterapplications"] = std::move(counter_json);
    memo["unresolved"] = std::move(unresolved);
    memo["conflicts"] = std::move(conflicts);
    memo["missing_facts"] = std::move(missing);
    memo["law"] = std::move(law);
    memo["source_receipt"] = std::move(receipt);

    json::object payload;
    payload["case_id"] = std::to_string(m.case_id());
    payload["caption"] = m.record().caption;
    json::object states;
    for (const auto& kv : analysis.at("element_breakdown").as_object()) {
        states[kv.key()] = kv.value().as_object().at("evidence_state");
    }
    payload["evidence_states"] = std::move(states);

    json::object validation;
    const auto edge_count = applications.size() + counter.size();
    // Must be read before the errors are moved into the object a few lines down.
    validation["valid"] = errors.empty();
    validation["validated_edge_count"] = validated_edges;
    validation["validated_fact_ref_count"] = validated_facts.size();
    validation["validated_authority_ref_count"] = authority_keys.size();
    validation["edge_count"] = edge_count;
    validation["errors"] = std::move(errors);

    json::object source_index;
    // Moved only now, because the receipt and the gap list above still read these two objects.
    source_index["facts"] = std::move(facts);
    source_index["authorities"] = std::move(authorities);

    json::object sealed;
    sealed["application_payload"] = std::move(payload);
    sealed["memo_projection"] = std::move(memo);
    sealed["source_index"] = std::move(source_index);
    sealed["citation_validation"] = std::move(validation);
    SealedContent out;
    out.json_text = canonical_json(sealed);
    // The digest covers exactly the bytes returned in json_text, so that text must be stored
    // unchanged for the digest to hold. Nothing here adds a time or a row id to it.
    out.digest = util::sha256_hex(out.json_text);
    return out;
}

json::object snapshot_record(const SnapshotRow& row) {
    // The fields added below come from the row and lie outside the digest, so hashing the returned
    // record does not reproduce snapshot_digest.
    auto o = json::parse(row.snapshot_json).as_object();
    o["id"] = row.id;
    o["case_id"] = std::to_string(row.case_id);
    o["snapshot_version"] = row.version;
    o["snapshot_digest"] = row.digest;
    o["created_at"] = row.created_at;
    o["sealed_by"] = row.sealed_by;
    o["review_state"] = row.review_state;
    // Unset columns are written as null, so the key is present either way.
    o["review_note"] = row.review_note ? json::value(*row.review_note) : json::value(nullptr);
    o["reviewed_at"] = row.reviewed_at ? json::value(*row.reviewed_at) : json::value(nullptr);
    o["stale_at"] = row.stale_at ? json::value(*row.stale_at) : json::value(nullptr);
    o["stale_reason"] = row.stale_reason ? json::value(*row.stale_reason) : json::value(nullptr);
    o["superseded_by_id"] =
        row.superseded_by_id ? json::value(*row.superseded_by_id) : json::value(nullptr);
    return o;
}

void refresh_staleness(store::Connection& c, std::int64_t case_id) {
    const auto rows = snapshots_of(c, case_id);
    const auto current = std::find_if(rows.begin(), rows.end(),
                                      [](const SnapshotRow& r) { return !r.superseded_by_id; });
    // A snapshot already marked stale keeps its first time and reason.
    if (current == rows.end() || current->stale_at) return;
    const auto docs = live_documents(c, case_id);
    if (record_manifest(docs) == current->record_manifest) return;
    std::map<std::int64_t, std::pair<std::string, std::string>> sealed;  // id → (type, name)
    const auto manifest = json::parse(current->record_manifest);
    for (const auto& v : manifest.as_array()) {
        const auto& a = v.as_array();
        sealed[a.at(0).as_int64()] = {std::string(a.at(1).as_string()),
                                      std::string(a.at(2).as_string())};
    }
    std::string reason, at;
    // Each sealed document still present is erased from the map, so after a full pass only the
    // removed ones are left.
    for (const auto& d : docs) {
        const auto s = sealed.find(d.id);
        if (s == sealed.end()) {
            // An added document overrides a retyping noted earlier and ends the loop. With 4 and 7
            // sealed and 4 and 9 live, the reason names 9, not the removal of 7.
            reason = "Document added after sealing: " + d.filename;
            // Takes the later of the two times, so the snapshot does not become stale before it
            // was made.
            at = std::max(d.created_at, current->created_at);
            break;
        }
        // Only the first retyped document is named.
        if (s->second.first != d.document_type && reason.empty()) {
            reason = "Document retyped after sealing: " + d.filename;
        }
        sealed.erase(s);
    }
    if (reason.empty() && !sealed.empty()) {
        // The map is ordered by id, so the removed document with the lowest id is named.
        reason = "Document removed after sealing: " + sealed.begin()->second.second;
    }
    // The manifests can differ by a filename or by order alone; neither makes the snapshot stale.
    if (reason.empty()) return;
    // Retyping and removal leave no time of their own here, so the moment of discovery is used.
    if (at.empty()) at = store::now_iso();
    stamp_stale(c, current->id, at, reason);
}

}  // namespace merid::server::intelligence
