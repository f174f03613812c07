/*
 * Proposes links between unlinked docket rows and the documents on file in a case, and records
 * what a user decides about them. candidates_of() indexes the documents once, then tries a fixed
 * ladder of tests on each row: stored source id, docket number, linked twin row, title with date.
 * A later test runs just when the earlier ones found nothing. Each proposal carries a key hashed
 * from the row's fields; linking and declining check that key, when it is sent, so a decision on
 * an outdated proposal can be turned down.
 */
#include "docket/reconcile.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <unordered_map>

#include "docket/store.hpp"
#include "util/crypto.hpp"
#include "util/json_fields.hpp"

namespace merid::server::docket {

namespace json = boost::json;
using util::put_nullable;

namespace {

// Titles, file names and document types all pass through here so that they compare on equal terms.
// "Notice_of_Motion (2).pdf" becomes notice, motion: stop words and pure numbers drop out, while a
// mixed word such as "e2" stays.
std::vector<std::string> words(const std::string& text) {
    static const std::set<std::string> stop = {"a",   "an", "and", "of", "the", "to",
                                               "for", "in", "on",  "by", "re",  "pdf"};
    std::vector<std::string> out;
    std::string w;
    auto flush = [&] {
        if (!w.empty() && !stop.count(w) && !std::all_of(w.begin(), w.end(), ::isdigit))
            out.push_back(w);
        w.clear();
    };
    for (const char ch : text) {
        const auto u = static_cast<unsigned char>(ch);
        if (std::isalnum(u)) {
            w += static_cast<char>(std::tolower(u));
        } else {
            flush();
        }
    }
    // The last word has no separator after it and would be lost without this call.
    flush();
    return out;
}

// Takes the first non-empty of name, description and entry text. The choice feeds the matching,
// the twin key and the candidate key, so changing the order changes all three.
std::optional<std::string> title_of(const DocketEntry& e) {
    for (const auto* t : {&e.document_name, &e.document_description, &e.entry_text}) {
        if (*t && !(*t)->empty()) return *t;
    }
    return std::nullopt;
}

// Brings a record's case number to the form index_in() returns: "152341/2022" becomes 1523412022.
std::string digits(const std::string& s) {
    std::string out;
    for (const char ch : s) {
        if (std::isdigit(static_cast<unsigned char>(ch))) out += ch;
    }
    return out;
}

// The index number a text names ("152341/2022", "152341-2022"), as digits only.
std::optional<std::string> index_in(const std::string& text) {
    // Five or six digits, a slash or dash, then four digits; the first hit in the text counts.
    // Compiled once, as building a regex for each document would be costly.
    static const std::regex pattern(R"((\d{5,6})[/-](\d{4}))");
    std::smatch m;
    if (!std::regex_search(text, m, pattern)) return std::nullopt;
    return m[1].str() + m[2].str();
}

// True when every word of the title is among the document's words.
bool title_agrees(const std::vector<std::string>& title, const std::set<std::string>& doc) {
    // all_of() is true for an empty list, so without this a title with no usable words, such as
    // "Re: 12", would agree with every document. The test runs one way: extra words in the
    // document do no harm.
    if (title.empty()) return false;
    return std::all_of(title.begin(), title.end(),
                       [&](const std::string& w) { return doc.count(w) > 0; });
}

// Lookup tables over the live documents of one case. The vectors run parallel to docs and the maps
// hold positions in it, so docs must not be reordered or shortened once they are filled. Number
// and date use multimaps because several documents can share either.
struct DocIndex {
    std::vector<CaseDocument> docs;
    std::vector<std::set<std::string>> doc_words;
    std::vector<std::optional<std::string>> doc_index;  // index number named, digits only
    std::unordered_multimap<std::int64_t, std::size_t> by_number;
    std::unordered_multimap<std::string, std::size_t> by_date;
    std::unordered_map<std::int64_t, std::size_t> by_id;
    // True when the number was read from the first page instead of the file name; it decides the
    // wording of the signal shown.
    std::vector<bool> number_from_stamp;
};

DocIndex index_documents(store::Connection& c, std::int64_t case_id) {
    DocIndex x;
    x.docs = live_documents(c, case_id);
    for (std::size_t i = 0; i < x.docs.size(); ++i) {
        const auto& d = x.docs[i];
        std::string type = d.document_type.value_or("");
        std::replace(type.begin(), type.end(), '_', ' ');
        // The type counts along with the file name, so "scan1.pdf" typed as notice_of_motion can
        // still agree with the title "Notice of Motion".
        const auto w = words(d.filename + " " + type);
        x.doc_words.emplace_back(w.begin(), w.end());
        auto number = nyscef_number_in(d.filename);
        bool stamp = false;
        // The file name has precedence; the first page is searched just when the name gives no
        // number. The index number below follows the same order.
        if (!number && d.first_page) {
            number = nyscef_number_in(*d.first_page);
            stamp = number.has_value();
        }
        x.number_from_stamp.push_back(stamp);
        auto idx = index_in(d.filename);
        if (!idx && d.first_page) idx = index_in(*d.first_page);
        x.doc_index.push_back(idx);
        if (number) x.by_number.emplace(*number, i);
        // Cut to the ten characters of YYYY-MM-DD, the form of the filing dates it is looked up
        // with.
        if (d.document_date) x.by_date.emplace(d.document_date->substr(0, 10), i);
        x.by_id.emplace(d.id, i);
    }
    return x;
}

// Collects the row's fields as an offer shows them. make() and decline_candidate() both hash this
// result, so a change here, for example to the fallback from filing date to entry date, alters the
// keys of offers already handed out.
CandidateEcho echo_of(const DocketEntry& e, std::int64_t document_id) {
    CandidateEcho f;
    f.document_id = document_id;
    f.docket_number = e.docket_number;
    f.source_case_number = e.source_case_number;
    f.docket_filed_date = e.document_filed_date ? e.document_filed_date : e.docket_entry_date;
    f.docket_title = title_of(e);
    f.unicourt_document_id = e.provider_document_id;
    return f;
}

Candidate make(const DocketEntry& e, const CaseDocument& d, std::string tier,
               std::vector<std::string> signals) {
    Candidate k;
    // The displayed fields and the key come from this one echo, so they cannot drift apart.
    const auto f = echo_of(e, d.id);
    k.docket_entry_id = e.id;
    k.document_id = d.id;
    k.document_filename = d.filename;
    k.document_type = d.document_type;
    k.document_date = d.document_date;
    k.candidate_key = candidate_key(e.id, f);
    k.docket_number = f.docket_number;
    k.source_case_number = f.source_case_number;
    k.docket_filed_date = f.docket_filed_date;
    k.docket_title = f.docket_title;
    k.unicourt_document_id = f.unicourt_document_id;
    k.tier = std::move(tier);
    k.signals = std::move(signals);
    return k;
}

// The twin key of a row: its title words and filing date.
std::string twin_key(const DocketEntry& e) {
    // "Notice of Motion" filed on 2022-03-01 gives "2022-03-01|notice motion ". An empty key means
    // the title or date is missing; callers skip it, or all such rows would pass for twins of each
    // other.
    const auto t = title_of(e);
    const auto date = e.document_filed_date ? e.document_filed_date : e.docket_entry_date;
    if (!t || !date) return {};
    std::string k = *date + "|";
    for (const auto& w : words(*t)) k += w + " ";
    return k;
}

std::string source_label(const DocketEntry& e) {
    if (e.source_is_primary) return "the case's own record";
    return e.source_caption.value_or(e.source_case_number.value_or("a related source"));
}

// Used both for listing and, inside the transaction, by link_candidate(), so a link made by key is
// judged by the same rules that made the offer.
std::vector<Candidate> candidates_of(store::Connection& c, std::int64_t case_id) {
    const auto x = index_documents(c, case_id);
    const auto entries = document_entries(c, case_id);
    const auto declined_list = declined_pairs(c, case_id);
    const std::set<std::pair<std::string, std::int64_t>> declined(declined_list.begin(),
                                                                  declined_list.end());
    std::unordered_map<std::string, std::int64_t> from_source;
    for (const auto& [provider_doc, doc] : acquired_documents(c, case_id)) {
        // Documents that are no longer live are left out, which is why the by_id.at() lookup
        // further down finds each id kept here.
        if (x.by_id.count(doc)) from_source[provider_doc] = doc;
    }
    // Holds pointers into entries, which must therefore stay unchanged while this map is in use.
    std::unordered_multimap<std::string, const DocketEntry*> linked_twins;
    for (const auto& e : entries) {
        if (e.linked_document_id && x.by_id.count(*e.linked_document_id)) {
            if (const auto k = twin_key(e); !k.empty()) linked_twins.emplace(k, &e);
        }
    }
    // Stands in for primary rows that carry no case number of their own; it comes from the first
    // primary row that has one.
    const auto case_index = [&]() -> std::optional<std::string> {
        for (const auto& e : entries) {
            if (e.source_is_primary && e.source_case_number) return digits(*e.source_case_number);
        }
        return std::nullopt;
    }();

    std::vector<Candidate> out;
    for (const auto& e : entries) {
        // A linked row is skipped even when its document is no longer live.
        if (e.linked_document_id || e.active()) continue;
        std::vector<Candidate> found;
        auto offer = [&](std::size_t i, const char* tier, std::vector<std::string> signals) {
            const auto& d = x.docs[i];
            // Declined pairs are matched by the provider's entry id and not by the row id, so a
            // decline still holds for a row stored under a new id.
            if (declined.count({e.provider_entry_id, d.id})) return;
            // Two twins can be linked to the same document; it is offered once, with the signals
            // of the first.
            for (const auto& f : found) {
                if (f.document_id == d.id) return;
            }
            found.push_back(make(e, d, tier, std::move(signals)));
        };
        const auto filed = e.document_filed_date ? e.document_filed_date : e.docket_entry_date;
        const auto title = title_of(e);
        const auto title_words = title ? words(*title) : std::vector<std::string>{};

        if (e.provider_document_id) {
            if (auto it = from_source.find(*e.provider_document_id); it != from_source.end()) {
                offer(x.by_id.at(it->second), "source_id",
                      {"Stored from this docket document (" + *e.provider_document_id + ")"});
            }
        }
        // NYSCEF numbers the index's own record; a same-index source numbers its rows apart.
        if (found.empty() && e.docket_number && e.source_is_primary) {
            // The row's own number goes before the case-wide one, and both may be missing.
            const auto entry_index =
                e.source_case_number ? std::optional(digits(*e.source_case_number)) : case_index;
            auto [b, end] = x.by_number.equal_range(*e.docket_number);
            for (auto it = b; it != end; ++it) {
                const auto i = it->second;
                // A document that names no index is accepted on its number alone. One that names
                // an index must name the row's, so it is dropped when the row's index is unknown.
                const auto& di = x.doc_index[i];
                // A number counts only within the record that numbered it.
                if (di && (!entry_index || *di != *entry_index)) continue;
                std::vector<std::string> signals{
                    std::string(x.number_from_stamp[i] ? "NYSCEF DOC. NO. " : "NYSCEF Doc ") +
                    std::to_string(*e.docket_number) +
                    (x.number_from_stamp[i] ? " stamped on the first page" : " in the file name")};
                if (di) signals.push_back("Index number matches");
                // Date and title only add signals here; the offer is made without them too.
                if (filed && x.docs[i].document_date &&
                    x.docs[i].document_date->substr(0, 10) == *filed) {
                    signals.push_back("Filing date matches the document date");
                }
                if (title_agrees(title_words, x.doc_words[i])) signals.push_back("Title agrees");
                offer(i, "doc_number", std::move(signals));
            }
        }
        if (found.empty()) {
            if (const auto k = twin_key(e); !k.empty()) {
                // The same filing can appear in several source records. When its row in one of
                // them is already linked, the matching row in another is offered the same
                // document.
                auto [b, end] = linked_twins.equal_range(k);
                for (auto it = b; it != end; ++it) {
                    const auto* twin = it->second;
                    // Rows with equal title and date inside one record are not treated as twins.
                    if (twin->id == e.id || twin->provider_case_id == e.provider_case_id) continue;
                    offer(x.by_id.at(*twin->linked_document_id), "mirror",
                          {"Twin row " +
                               (twin->docket_number ? "#" + std::to_string(*twin->docket_number)
                                                    : std::string("")) +
                               " of " + source_label(*twin) + " is linked to this document",
                           "Same title and filing date"});
                }
            }
        }
        if (found.empty() && filed && !title_words.empty()) {
            // The last test needs both halves: a document dated exactly on the filing date and
            // every title word among its words. A row without a date or without usable title words
            // gets no offer from it.
            auto [b, end] = x.by_date.equal_range(*filed);
            for (auto it = b; it != end; ++it) {
                if (!title_agrees(title_words, x.doc_words[it->second])) continue;
                offer(it->second, "title+date",
                      {"Title “" + *title + "” agrees with the document",
                       "Filed " + *filed + ", the document's date"});
            }
        }
        for (auto& f : found) out.push_back(std::move(f));
    }
    return out;
}

bool same_fields(const Candidate& k, const CandidateEcho& f) {
    // A field missing on either side counts as equal, so a partial echo can still match; the
    // document id is compared strictly. This looseness is why link_candidate() also demands an
    // identifying field.
    auto eq = [](const auto& a, const auto& b) { return !a || !b || *a == *b; };
    return k.document_id == f.document_id && eq(k.docket_number, f.docket_number) &&
           eq(k.source_case_number, f.source_case_number) &&
           eq(k.docket_filed_date, f.docket_filed_date) && eq(k.docket_title, f.docket_title) &&
           eq(k.unicourt_document_id, f.unicourt_document_id);
}

}  // namespace

std::optional<std::int64_t> nyscef_number_in(const std::string& text) {
    // Matches "NYSCEF DOC. NO. 12", "NYSCEF Document #12" and "nyscef doc 12". The closing word
    // boundary rejects a run of six or more digits instead of taking its first five, and five
    // digits cannot overflow stoll().
    static const std::regex pattern(R"(NYSCEF\s+DOC(?:UMENT)?\.?\s*(?:NO\.?|#)?\s*(\d{1,5})\b)",
                                    std::regex::icase);
    std::smatch m;
    if (!std::regex_search(text, m, pattern)) return std::nullopt;
    return std::stoll(m[1].str());
}

std::string candidate_key(std::int64_t entry_id, const CandidateEcho& f) {
    // The separator keeps entry 1 with document 23 apart from entry 12 with document 3, and the
    // \x1e mark keeps a missing field apart from an empty one. The order of the fields is part of
    // the key, so changing it invalidates keys that clients still hold.
    std::string s = std::to_string(entry_id) + "\x1f" + std::to_string(f.document_id);
    auto add = [&](const std::optional<std::string>& v) { s += "\x1f" + v.value_or("\x1e"); };
    add(f.docket_number ? std::optional(std::to_string(*f.docket_number)) : std::nullopt);
    add(f.source_case_number);
    add(f.docket_filed_date);
    add(f.docket_title);
    add(f.unicourt_document_id);
    return util::sha256_hex(s).substr(0, 32);
}

// Boost.JSON finds this overload by argument-dependent lookup when a Candidate is converted with
// value_from(), so it has to stay in the type's namespace.
void tag_invoke(json::value_from_tag, json::value& jv, const Candidate& k) {
    auto& o = jv.emplace_object();
    o["docket_entry_id"] = k.docket_entry_id;
    o["document_id"] = k.document_id;
    o["document_filename"] = k.document_filename;
    put_nullable(o, "document_type", k.document_type);
    put_nullable(o, "document_date", k.document_date);
    o["candidate_key"] = k.candidate_key;
    put_nullable(o, "docket_number", k.docket_number);
    put_nullable(o, "source_case_number", k.source_case_number);
    put_nullable(o, "docket_filed_date", k.docket_filed_date);
    put_nullable(o, "docket_title", k.docket_title);
    put_nullable(o, "unicourt_document_id", k.unicourt_document_id);
    o["tier"] = k.tier;
    json::array signals;
    for (const auto& s : k.signals) signals.emplace_back(s);
    o["signals"] = std::move(signals);
}

std::vector<Candidate> reconcile_case(store::Connection& c, std::int64_t case_id) {
    return candidates_of(c, case_id);
}

// Links a row to a document, either through the key of an offer or, when none is sent, directly.
// The id returned is that of the row actually linked, which differs from entry_id when the offer
// has moved to another row. Each refusal returns before the first write.
Result<std::int64_t> link_candidate(store::Connection& c, std::int64_t case_id,
                                    std::int64_t entry_id, const CandidateEcho& echo,
                                    std::int64_t user_id) {
    store::Transaction tx(c);
    const auto entry = entry_of(c, case_id, entry_id);
    const auto docs = live_documents(c, case_id);
    const bool on_file = std::any_of(
        docs.begin(), docs.end(), [&](const CaseDocument& d) { return d.id == echo.document_id; });
    if (!on_file) {
        return Error{Errc::Conflict, "The document is no longer in this case."};
    }
    if (entry && entry->linked_document_id) {
        // Sending the same link twice succeeds without a second decision on record.
        if (*entry->linked_document_id == echo.document_id) return entry->id;
        return Error{Errc::Conflict, "This docket entry is already linked to another document."};
    }
    std::optional<Candidate> chosen;
    std::optional<std::string> tier;
    if (echo.candidate_key) {
        // Computed afresh instead of relying on the fields sent: the key is found only if the row
        // still has the same values and the rules still propose this document for it.
        const auto all = candidates_of(c, case_id);
        for (const auto& k : all) {
            if (k.docket_entry_id == entry_id && k.candidate_key == *echo.candidate_key) {
                chosen = k;
            }
        }
        if (!chosen) {
            // The row may have been re-keyed by a sync: its twin now carries the candidate.
            for (const auto& k : all) {
                // The echo must name a docket number, a provider document id or a title. Without
                // one of them same_fields() could accept an unrelated row merely because it was
                // offered the same document.
                if (k.docket_entry_id != entry_id && same_fields(k, echo) &&
                    (echo.docket_number || echo.unicourt_document_id || echo.docket_title)) {
                    chosen = k;
                    break;
                }
            }
        }
        if (!chosen) {
            // Tells the two causes apart: the row is gone, or it is still there but no longer
            // yields this offer.
            if (!entry)
                return Error{Errc::Conflict, "The docket entry is no longer in the mirror."};
            return Error{Errc::Conflict,
                         "The docket entry changed since this match was offered; refresh the "
                         "candidates."};
        }
        tier = chosen->tier;
    } else if (!entry) {
        return Error{Errc::NotFound, "Docket entry not found."};
    }
    // Without a chosen candidate the entry is known to exist, since the branch above returned when
    // it did not.
    const auto linked = chosen ? chosen->docket_entry_id : entry->id;
    // The chosen row may not be the one asked for, so it is read again to put its own provider
    // entry id into the decision.
    const auto linked_entry = chosen ? entry_of(c, case_id, linked) : entry;
    link_entry(c, linked, echo.document_id, "matched");
    record_decision(c, {case_id, linked, echo.document_id, linked_entry->provider_entry_id,
                        "linked", chosen ? std::optional(chosen->candidate_key) : std::nullopt,
                        tier, std::nullopt, user_id});
    tx.commit();
    return linked;
}

Result<void> decline_candidate(store::Connection& c, std::int64_t case_id, std::int64_t entry_id,
                               const CandidateEcho& echo, const std::string& reason,
                               std::int64_t user_id) {
    store::Transaction tx(c);
    const auto entry = entry_of(c, case_id, entry_id);
    if (!entry) return Error{Errc::Conflict, "The docket entry is no longer in the mirror."};
    std::optional<std::string> tier;
    if (echo.candidate_key) {
        // Rebuilds the key from the row as it stands now. The matching rules are not run again, so
        // declining depends just on the row's fields being unchanged.
        const auto f = echo_of(*entry, echo.document_id);
        if (candidate_key(entry_id, f) != *echo.candidate_key) {
            return Error{Errc::Conflict,
                         "The docket entry changed since this match was offered; refresh the "
                         "candidates."};
        }
    }
    record_decision(c, {case_id, entry_id, echo.document_id, entry->provider_entry_id, "declined",
                        echo.candidate_key, tier, reason, user_id});
    tx.commit();
    return {};
}

// Removes the link and records which document it held. Unlike linking, it takes no key: the row
// must exist and be linked at this moment.
Result<void> unlink_docket_entry(store::Connection& c, std::int64_t case_id, std::int64_t entry_id,
                                 std::int64_t user_id) {
    store::Transaction tx(c);
    const auto entry = entry_of(c, case_id, entry_id);
    if (!entry) return Error{Errc::NotFound, "Docket entry not found."};
    if (!entry->linked_document_id) {
        return Error{Errc::Conflict, "This docket entry is not linked to a document."};
    }
    unlink_entry(c, entry_id);
    // Uses the entry loaded before unlink_entry(), which still holds the document id that the
    // decision needs.
    record_decision(c, {case_id, entry_id, *entry->linked_document_id, entry->provider_entry_id,
                        "unlinked", std::nullopt, std::nullopt, std::nullopt, user_id});
    tx.commit();
    return {};
}

}  // namespace merid::server::docket
