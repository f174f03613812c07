/*
 * Runs the case work from a claimed job to a sealed snapshot. run_case_job reads the request and
 * calls update_case, which extracts facts from each pending document and then, once no document is
 * still being processed, calls rebuild. rebuild loads the stored facts afresh and derives the
 * analysis, action items, snapshot and optional briefing from that one material. A failure in one
 * document is recorded and the loop goes on; a failure in a later step reaches run_case_job, which
 * fails the attempt.
 */
#include "intelligence/run.hpp"

#include <spdlog/spdlog.h>

#include <boost/json.hpp>
#include <set>

#include "chat/provider_keys.hpp"
#include "intelligence/analysis.hpp"
#include "intelligence/briefing.hpp"
#include "intelligence/material.hpp"
#include "intelligence/provider_facts.hpp"
#include "intelligence/rules.hpp"
#include "intelligence/snapshot.hpp"
#include "intelligence/store.hpp"
#include "intelligence/text_span.hpp"
#include "pipeline/job_payload.hpp"

namespace merid::server::intelligence {

namespace json = boost::json;

namespace {

void extract_document(store::Connection& c, std::int64_t case_id, std::int64_t document_id,
                      const std::optional<chat::ProviderEndpoint>& endpoint) {
    // Each document has its own try block, so one that cannot be read does not stop the others.
    try {
        const auto doc = load_source(c, document_id);
        if (!doc) {
            record_extraction_failure(c, document_id, case_id, "the document has no text");
            return;
        }
        auto facts = extract_facts(*doc);
        if (endpoint) {
            // An empty result from the provider leaves the local facts as they are.
            if (auto more = provider_facts(*endpoint, *doc)) {
                for (auto& f : *more) {
                    // A provider's fact that matches a known one in key, normal form and start is
                    // dropped, so the local rule's version wins.
                    const bool known = std::any_of(facts.begin(), facts.end(), [&](const Fact& g) {
                        return g.key == f.key && g.normalized == f.normalized &&
                               g.char_start == f.char_start;
                    });
                    if (!known) facts.push_back(std::move(f));
                }
            }
        }
        // The local facts passed this check in Reader::add; here it also holds the provider's
        // facts to the document text before anything is stored.
        std::erase_if(facts, [&](const Fact& f) { return !quote_matches(doc->text, f); });
        store_facts(c, *doc, facts);
    } catch (const std::exception& e) {
        spdlog::warn("facts of document {}: {}", document_id, e.what());
        // If recording the failure throws as well, the exception leaves the function and ends the
        // run.
        record_extraction_failure(c, document_id, case_id, e.what());
    }
}

void rebuild(store::Connection& c, std::int64_t case_id, bool brief) {
    const auto m = load_material(c, case_id);
    // Who wrote what the snapshot rests on: the rules, and any model whose facts it holds.
    std::set<std::string> writers;
    for (const auto& f : m.facts()) {
        if (f.method != "rule") writers.insert(f.method);
    }
    // The set orders the names and removes repeats, so the label does not depend on fact order.
    // Two models give "rules:", the version, then "+" and each name in turn.
    std::string sealed_by = "rules:" + std::string(kExtractorVersion);
    for (const auto& w : writers) sealed_by += "+" + w;
    const auto analysis = analyze(m);
    const auto digest = m.digest();
    write_analysis(c, case_id, json::serialize(analysis), digest);
    sync_action_items(c, case_id, action_items_for(m, store::now_iso().substr(0, 10)));
    // Must come before the sealing below, so that it judges the snapshot that was current before
    // this run.
    refresh_staleness(c, case_id);
    const auto docs = m.documents();
    // Keeps each document's text after the first load, since several edges can rest on one
    // document. A document that no longer loads is kept as empty text.
    std::map<std::int64_t, std::string> texts;
    const auto quote_holds = [&](const Fact& f) {
        auto it = texts.find(f.document_id);
        if (it == texts.end()) {
            const auto src = load_source(c, f.document_id);
            it = texts.emplace(f.document_id, src ? src->text : std::string()).first;
        }
        return quote_matches(it->second, f);
    };
    // The same string is digested into the snapshot and stored beside it, where refresh_staleness
    // later compares it with the live documents.
    const auto manifest = record_manifest(docs);
    const auto sealed = build_snapshot(m, analysis, manifest, quote_holds);
    seal_snapshot(c, case_id, sealed.json_text, sealed.digest, manifest, sealed_by);
    if (brief) {
        const auto b = write_briefing(m, analysis);
        // Stored with the same digest as the analysis, so both point to the same material.
        insert_briefing(c, case_id, b.text, json::serialize(b.citations), digest);
    }
}

}  // namespace

RunOutcome update_case(app::Services& s, store::Connection& c, std::int64_t case_id, bool brief,
                       const std::function<void()>& renew, std::int64_t requested_by) {
    const auto pending = documents_to_extract(c, case_id);
    std::optional<chat::ProviderEndpoint> endpoint;
    // Only a run someone asked for uses a provider: theirs, or the server's default for them.
    if (!pending.empty() && requested_by > 0) endpoint = chat::provider_for(c, s, requested_by);
    for (const auto id : pending) {
        extract_document(c, case_id, id, endpoint);
        // Renewed after failed documents too, because extract_document catches their errors.
        renew();
    }
    // Checked after extraction, so facts from the ready documents are stored even when the rebuild
    // has to wait.
    if (case_processing(c, case_id)) return RunOutcome::WaitingForProcessing;
    rebuild(c, case_id, brief);
    return RunOutcome::Done;
}

void run_case_job(app::Services& s, store::Connection& c, const pipeline::ClaimedJob& job,
                  const std::string& owner, int lease_seconds) {
    if (!job.case_id) {
        // Passes true, the value the handler below passes once the attempts are used up, since
        // another try would not give the job a case.
        pipeline::fail_attempt(c, job.id, owner, true, "the run names no case");
        return;
    }
    const bool brief = job.kind == kCaseBriefKind;
    try {
        const auto requested_by =
            pipeline::payload_int(pipeline::payload_object(job.payload), "requested_by", 0);
        const auto outcome = update_case(
            s, c, *job.case_id, brief,
            [&] { pipeline::renew_lease(c, job.id, owner, lease_seconds); }, requested_by);
        if (outcome == RunOutcome::WaitingForProcessing) {
            // The payload goes back unchanged, so the next try still knows who asked.
            pipeline::defer_job(c, job.id, owner, 2, job.payload);
            return;
        }
        json::object result;
        const auto n = case_counts(c, *job.case_id);
        result["extracted_docs"] = n.extracted_docs;
        result["pending_docs"] = n.pending_docs;
        pipeline::complete_job(c, job.id, owner, json::serialize(result));
    } catch (const std::exception& e) {
        spdlog::warn("case run {} (case {}) failed: {}", job.id, *job.case_id, e.what());
        // With max_attempts 3, a job at attempt 2 passes false and one at attempt 3 passes true.
        pipeline::fail_attempt(c, job.id, owner, job.attempts >= job.max_attempts, e.what());
    }
}

}  // namespace merid::server::intelligence
