/*
 * Asks a chat model for facts and keeps those whose quote can be found in the document.
 * provider_facts labels the passages from 0 in the prompt, gathers the streamed reply and hands it
 * to facts_from_reply, which checks every item and works out its place in the text. Both cut the
 * passages with the same helper, so number n in a reply means the text shown as [Pn]. No value
 * means the reply was unusable or the provider failed; an empty list means a readable reply with
 * nothing that passed.
 */
#include "intelligence/provider_facts.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <boost/json.hpp>
#include <string_view>

#include "intelligence/rules.hpp"
#include "intelligence/text_span.hpp"

namespace merid::server::intelligence {

namespace json = boost::json;

namespace {

// Used twice, as the list in the prompt and as the filter on the reply. The size is written out,
// so it has to grow with the list: too many entries do not compile, and too few leave empty keys
// at the end.
constexpr std::array<std::string_view, 24> kKeys = {
    "accident.date",        "accident.site",      "accident.owner",       "accident.contractor",
    "accident.employer",    "accident.task",      "accident.equipment",   "accident.height_feet",
    "accident.harness",     "accident.anchorage", "accident.mechanism",   "accident.witness",
    "accident.directed_by", "injury.diagnosis",   "injury.surgery",       "injury.treater",
    "nycrr.pleaded",        "coverage.carrier",   "coverage.sub_carrier", "coverage.tender_date",
    "coverage.response",    "coverage.ground",    "party.plaintiff",      "counsel.plaintiff"};

// The passage texts as the model is given them.
std::vector<std::string> passage_texts(const SourceDocument& doc) {
    std::vector<std::string> out;
    for (const auto& p : doc.passages) {
        // A range that cannot be cut still takes a slot, as empty text, so that indexes here and
        // in doc.passages stay aligned.
        out.push_back(slice_utf16(doc.text, p.char_start, p.char_end).value_or(""));
    }
    return out;
}

std::string lower(std::string s) {
    // The cast matters: tolower is undefined for negative values, which bytes of non-ASCII text
    // can be where char is signed.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The byte offset of UTF-16 unit `units` of the text.
std::size_t byte_of(std::string_view text, std::int64_t units) {
    // Walks whole characters, taking the byte length from the lead byte. In "éa", unit 1 is byte 2
    // and unit 2 is byte 3. Counts beyond the text stop at its end.
    std::size_t i = 0;
    for (std::int64_t u = 0; u < units && i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        // A four-byte character is a surrogate pair in UTF-16, so it counts as two units.
        u += len == 4 ? 2 : 1;
        i += len;
    }
    return i;
}

}  // namespace

std::optional<std::vector<Fact>> facts_from_reply(const std::string& reply,
                                                  const SourceDocument& doc,
                                                  const std::string& model) {
    // Models often wrap their JSON in prose or a code fence, so only the text from the first
    // opening brace to the last closing one is parsed.
    const auto open = reply.find('{');
    const auto close = reply.rfind('}');
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return std::nullopt;
    }
    boost::system::error_code ec;
    const auto v = json::parse(std::string_view(reply).substr(open, close - open + 1), ec);
    if (ec || !v.is_object()) return std::nullopt;
    const auto* list = v.as_object().if_contains("facts");
    if (!list || !list->is_array()) return std::nullopt;
    const auto texts = passage_texts(doc);
    std::vector<Fact> out;
    for (const auto& item : list->as_array()) {
        if (!item.is_object()) continue;
        const auto& o = item.as_object();
        const auto* key = o.if_contains("key");
        const auto* quote = o.if_contains("quote");
        const auto* passage = o.if_contains("passage");
        // A malformed item is skipped alone and the rest still count. The passage must be a JSON
        // integer; "3" in quotes or 3.0 does not pass.
        if (!key || !key->is_string() || !quote || !quote->is_string() || !passage ||
            !passage->is_int64()) {
            continue;
        }
        const std::string k(key->as_string());
        if (std::find(kKeys.begin(), kKeys.end(), k) == kKeys.end()) continue;
        const auto n = passage->as_int64();
        if (n < 0 || n >= static_cast<std::int64_t>(texts.size())) continue;
        const std::string q(quote->as_string());
        // find would match an empty quote at 0, so that case is ruled out first. A quote that
        // occurs twice in its passage is placed at the first occurrence.
        const auto at = q.empty() ? std::string::npos : texts[static_cast<std::size_t>(n)].find(q);
        if (at == std::string::npos) continue;  // not quoted from the passage it names
        // The passage start is in UTF-16 units while find works in bytes, so the start is
        // converted before adding. A passage at byte 1200 with a 20-byte quote at 45 gives bytes
        // 1245 to 1265.
        const auto base = byte_of(doc.text, doc.passages[static_cast<std::size_t>(n)].char_start);
        auto f = locate(doc, base + at, base + at + q.size());
        if (!f || !quote_matches(doc.text, *f)) continue;
        f->key = k;
        const auto* value = o.if_contains("value");
        f->value = value && value->is_string() ? std::string(value->as_string()) : q;
        const auto date = normalize_date(f->value);
        // Only keys ending in ".date" take the date form, and one whose value does not parse as a
        // date falls back to the lowercased value like the rest.
        f->normalized = k.ends_with(".date") && !date.empty() ? date : lower(f->value);
        f->method = model;
        // Below the 0.9 that a Fact has by default.
        f->confidence = 0.7;
        out.push_back(std::move(*f));
    }
    return out;
}

std::optional<std::vector<Fact>> provider_facts(const chat::ProviderEndpoint& endpoint,
                                                const SourceDocument& doc) {
    std::string keys;
    for (const auto k : kKeys) keys += (keys.empty() ? "" : ", ") + std::string(k);
    std::string user = "Document " + std::to_string(doc.id) + ": " + doc.filename + " (" +
                       doc.document_type + ").\nReturn JSON with the facts of these passages.\n";
    const auto texts = passage_texts(doc);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        user += "\n[P" + std::to_string(i) + "]\n" + texts[i] + "\n";
    }
    const std::vector<chat::PromptMessage> prompt = {
        {"system",
         "You read New York construction-injury litigation documents. Answer with JSON only: "
         "{\"facts\": [{\"key\": …, \"value\": …, \"quote\": …, \"passage\": n}]}. Keys: " +
             keys +
             ". Each quote is copied exactly, character for character, from passage [Pn]; state "
             "nothing the passages do not say."},
        {"user", user}};
    try {
        auto provider = chat::make_chat_completions_provider(endpoint);
        std::string reply;
        provider->stream(prompt, 0.0, [&](std::string_view piece) {
            reply += piece;
            return reply.size() < 200000;
        });
        return facts_from_reply(reply, doc, endpoint.model);
    } catch (const chat::ProviderError& e) {
        // Only provider errors end here; any other exception goes on to the caller.
        spdlog::warn("facts of document {}: the model provider failed: {}", doc.id, e.what());
        return std::nullopt;
    }
}

}  // namespace merid::server::intelligence
