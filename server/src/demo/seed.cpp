/*
 * Fills an empty store with the demo portfolio and leaves a store that already holds users as it
 * is. Documents are rendered and passwords hashed first; one transaction then inserts firms,
 * users, cases and documents and queues the processing of those documents. Intake, dismissals,
 * intelligence, dockets and submissions follow after the commit and build on the ids collected
 * before it. The lists refer to a case by its position in the generated portfolio, so `cases`,
 * `case_ids`, `seeded_cases` and `plans` must stay in the same order.
 */
#include "demo/seed.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <boost/json.hpp>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <map>

#include "auth/users_store.hpp"
#include "demo/content/portfolio.hpp"
#include "demo/credentials.hpp"
#include "demo/seed_access.hpp"
#include "demo/seed_activity.hpp"
#include "demo/seed_agent_keys.hpp"
#include "demo/seed_docket.hpp"
#include "demo/seed_formats.hpp"
#include "demo/seed_intake.hpp"
#include "demo/seed_intelligence.hpp"
#include "demo/seed_submissions.hpp"
#include "demo/seed_waiting.hpp"
#include "demo/store.hpp"
#include "documents/store.hpp"
#include "pipeline/integrity.hpp"
#include "pipeline/jobs.hpp"
#include "pipeline/recovery.hpp"
#include "pipeline/recovery_store.hpp"
#include "util/crypto.hpp"

namespace merid::server::demo {

namespace json = boost::json;
using store::Connection;

namespace {

// One account to create. `firm_index` is a position in the list of demo firm names, and an empty
// `color` is stored as no colour.
struct DemoUser {
    std::string full_name;
    std::string email;
    std::string role;
    int firm_index;  // -1: no firm
    std::string color;
};

// The e-mails serve as keys: the seeding code looks several of them up with `at()`, which throws
// if one is renamed here alone. Order matters too, since the first attorney listed for a firm is
// the one who acts for it in the submissions.
std::vector<DemoUser> demo_users() {
    return {
        {"Dana Whitfield", "admin@merid.example", "admin", -1, "indigo"},
        {"Eleanor Whitcombe", "eleanor.whitcombe@whitcombe.example", "attorney", 0, "navy"},
        {"Marcus Reyes", "marcus.reyes@whitcombe.example", "attorney", 0, "teal"},
        {"Priya Nandakumar", "priya.nandakumar@whitcombe.example", "cfo", 0, "amber"},
        {"Tom Galloway", "tom.galloway@whitcombe.example", "viewer", 0, ""},
        {"Sofia Castellano", "sofia.castellano@castellanobrandt.example", "attorney", 1, "crimson"},
        {"Daniel Kessler", "daniel.kessler@castellanobrandt.example", "attorney", 1, "forest"},
        {"Ruth Okafor", "ruth.okafor@castellanobrandt.example", "cfo", 1, "plum"},
        {"Liam Brandt", "liam.brandt@castellanobrandt.example", "viewer", 1, ""},
        {"Jordan Lee", "new.associate@merid.example", "attorney", -1, "sky"},
    };
}

// Turns the empty string, which the specs use for "not given", into an absent value for the
// optional fields of users and documents.
std::optional<std::string> opt(const std::string& s) {
    if (s.empty()) return std::nullopt;
    return s;
}

// Builds the JSON stored with the case. Each key is set whatever its value, and a case without
// diagnoses or providers gets empty arrays, so a reader finds the same shape for every case.
json::object case_details(const content::CaseSpec& c) {
    json::object d;
    d["claimant_trade"] = c.claimant.trade;
    d["site_address"] = c.incident.site_address;
    d["project"] = c.incident.project;
    d["property_owner"] = c.incident.property_owner;
    d["general_contractor"] = c.incident.general_contractor;
    d["hazard"] = c.incident.hazard;
    d["equipment"] = c.incident.equipment;
    d["task"] = c.incident.task;
    d["mechanism"] = c.incident.mechanism;
    d["height_feet"] = c.incident.height_feet;
    d["harness_provided"] = c.incident.harness_provided;
    json::array dx;
    for (const auto& x : c.injuries.diagnoses) dx.emplace_back(x);
    d["diagnoses"] = std::move(dx);
    d["surgery"] = c.injuries.surgery;
    json::array providers;
    for (const auto& p : c.injuries.providers) {
        json::object o;
        o["name"] = p.name;
        o["specialty"] = p.specialty;
        providers.emplace_back(std::move(o));
    }
    d["treating_providers"] = std::move(providers);
    d["plaintiff_firm"] = c.plaintiff_firm;
    d["filing_date"] = c.filing_date;
    return d;
}

// A PDF already in the document store, waiting for its database row. `case_pos` is a position in
// the portfolio and not a database id.
struct RenderedDoc {
    size_t case_pos;
    // Points into the portfolio's own document list, so it is valid only while that portfolio
    // lives unchanged.
    const content::DocumentSpec* spec;
    std::string sha256;
    std::int64_t size;
    int pages;
};

}  // namespace

SeedReport seed_demo(app::Services& s, int case_count) {
    SeedReport report;
    auto conn = s.db->lease();
    const auto credentials_file = s.config.data_dir / "initial-credentials.txt";
    // Users in the store mean that seeding was done before, and the report goes back with `seeded`
    // still false. A missing credentials file only brings a warning, because the store keeps
    // hashes from which the passwords cannot be written again.
    if (!store_is_empty(*conn)) {
        if (!std::filesystem::exists(credentials_file)) {
            spdlog::warn(
                "the store holds users but {} is missing, so the demo passwords are kept nowhere; "
                "to seed afresh with new passwords, stop the service and remove the data "
                "directory {}",
                credentials_file.string(), s.config.data_dir.string());
        }
        return report;
    }
    const auto started = std::chrono::steady_clock::now();
    // Const and alive to the end of the function, because `docs`, `seeded_cases` and
    // `docket_papers` keep pointers into it.
    const auto cases = content::generate_portfolio(20261215, case_count);

    // Render and store the documents before the transaction: it is the slow part.
    std::vector<RenderedDoc> docs;
    for (size_t i = 0; i < cases.size(); ++i) {
        for (const auto& d : cases[i].documents) {
            auto pdf = content::render_document(cases[i], d);
            auto sha = s.documents->put(pdf.bytes);
            docs.push_back(
                {i, &d, sha, static_cast<std::int64_t>(pdf.bytes.size()), pdf.page_count});
        }
    }
    // The documents in the other formats, the ones to be dismissed first.
    auto formats = format_documents(cases);
    // Stable, so that both groups keep their own order. It has to run before the hashes are
    // collected, as `formats` and `format_shas` are read with the same index later.
    std::stable_partition(formats.begin(), formats.end(), [](const FormatDocument& f) {
        return f.aftercare == Aftercare::Dismiss;
    });
    std::vector<std::string> format_shas;
    for (const auto& f : formats) format_shas.push_back(s.documents->put(f.bytes));

    std::vector<Credential> creds;
    // The plain passwords go only into `creds`, for the credentials file; the accounts get the
    // hashes. Hashing here also keeps that work out of the transaction.
    std::vector<std::pair<DemoUser, std::string>> hashed;
    for (const auto& u : demo_users()) {
        auto password = generate_password();
        creds.push_back({u.email, password, u.role});
        hashed.emplace_back(u, util::hash_password(password));
    }

    store::Transaction tx(*conn);
    std::vector<std::int64_t> firm_ids;
    for (const auto& name : content::demo_firm_names())
        firm_ids.push_back(insert_firm(*conn, name));
    std::map<std::string, std::int64_t> user_ids;
    std::map<std::int64_t, std::string> user_names, user_colors;
    // One list for each firm, filled in the order of demo_users(), so `front()` is the first
    // attorney listed there.
    std::vector<std::vector<std::int64_t>> firm_attorneys(firm_ids.size());
    for (const auto& [u, hash] : hashed) {
        auth::NewUser nu;
        nu.email = u.email;
        nu.full_name = u.full_name;
        nu.role = u.role;
        if (u.firm_index >= 0) nu.org_id = firm_ids.at(static_cast<size_t>(u.firm_index));
        nu.password_hash = hash;
        nu.color = opt(u.color);
        // The operator's own administrator: never removed, deactivated or demoted.
        nu.is_system = u.email == "admin@merid.example";
        auto id = auth::create_user(*conn, nu);
        user_ids[u.email] = id;
        user_names[id] = u.full_name;
        user_colors[id] = u.color;
        // Other roles are left out, and so is an attorney without a firm, who therefore gets no
        // case through the rotation below.
        if (u.role == "attorney" && u.firm_index >= 0) {
            firm_attorneys[static_cast<size_t>(u.firm_index)].push_back(id);
        }
        ++report.users;
    }

    std::vector<std::int64_t> case_ids;
    std::vector<SeededCase> seeded_cases;
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        auto case_id = insert_case(*conn, c, json::serialize(case_details(c)));
        case_ids.push_back(case_id);
        const auto firm = static_cast<size_t>(c.firm_index);
        grant_case_to_firm(*conn, firm_ids.at(firm), case_id);
        // The firm's attorneys share the work: a lead on every case, a second on some.
        const auto& attorneys = firm_attorneys.at(firm);
        SeededCase sc{&c, case_id, {}};
        if (!attorneys.empty()) {
            // The lead rotates with the case's position in the whole portfolio. With two
            // attorneys, case 3 gives 3 % 2 = 1, so the second one leads and the first, (3 + 1) %
            // 2 = 0, comes next.
            sc.attorneys.push_back(attorneys[i % attorneys.size()]);
            if (attorneys.size() > 1) sc.attorneys.push_back(attorneys[(i + 1) % attorneys.size()]);
            assign(*conn, case_id, attorneys[i % attorneys.size()], "lead");
            // The second attorney is in `sc.attorneys` on every case of a firm with two or more,
            // but is assigned only on every third position: case 3 as "assigned", case 6 as
            // "case_admin", case 4 not at all.
            if (attorneys.size() > 1 && i % 3 == 0) {
                assign(*conn, case_id, attorneys[(i + 1) % attorneys.size()],
                       i % 6 == 0 ? "case_admin" : "assigned");
            }
        }
        seeded_cases.push_back(std::move(sc));
        ++report.cases;
    }
    // One cross-firm direct grant: co-counsel from the other firm on a single matter.
    for (size_t i = 0; i < cases.size(); ++i) {
        if (cases[i].firm_index == 0) {
            grant_case_to_user(*conn, user_ids.at("daniel.kessler@castellanobrandt.example"),
                               case_ids[i]);
            break;
        }
    }
    // The firm added in here is not in `firm_ids`, so the submissions at the end leave it out.
    seed_access(*conn, user_ids, cases, case_ids);
    seed_agent_keys(*conn, user_ids);

    std::vector<SeededDocument> format_docs;
    struct Dismissal {
        std::int64_t document_id, by;
    };
    std::vector<Dismissal> dismissals;
    // The documents to be dismissed are filed first, so their runs are the oldest in the queue;
    // the others after the PDFs, so the portfolio's text is indexed before the OCR work starts.
    auto file_format = [&](size_t k) {
        // `k` indexes `formats` and `format_shas` alike. Page count and document type are not set
        // here, unlike for the PDFs below.
        const auto& f = formats[k];
        store::NewDocument nd;
        nd.case_id = case_ids.at(f.case_pos);
        nd.filename = f.filename;
        nd.original_filename = f.filename;
        nd.source = f.source;
        nd.content_type = f.content_type;
        nd.sha256 = format_shas[k];
        nd.size = static_cast<std::int64_t>(f.bytes.size());
        nd.document_date = opt(f.document_date);
        auto doc_id = store::insert_document(*conn, nd);
        queue_processing(*conn, nd.case_id, doc_id, f.aftercare == Aftercare::Dismiss);
        if (f.aftercare == Aftercare::RetryLimit) {
            // People retried it after each failed run until the limit.
            for (std::int64_t n = 0; n < pipeline::kRetryLimit; ++n) {
                // Read again in each round, because the retry just queued changes what the next
                // one starts from. The dereference relies on the run queued above, and `n` gives
                // each payload its own round number, from 0 to the limit less one.
                const auto outcome = pipeline::document_outcome(*conn, doc_id);
                pipeline::queue_retry(*conn, *outcome, std::nullopt,
                                      pipeline::retry_payload("retry", n));
            }
        }
        const auto& attorneys = seeded_cases.at(f.case_pos).attorneys;
        // The dismissal is made in the name of the case's lead, so a case without attorneys gets
        // none.
        if (f.aftercare == Aftercare::Dismiss && !attorneys.empty()) {
            dismissals.push_back({doc_id, attorneys.front()});
        }
        format_docs.push_back({nd.case_id, doc_id, nd.filename});
        ++report.documents;
    };
    // Shared by the two filing loops: the first stops at the first document that is not to be
    // dismissed, the second goes on from there, so each one is filed once.
    size_t filed_formats = 0;
    while (filed_formats < formats.size() && formats[filed_formats].aftercare == Aftercare::Dismiss)
        file_format(filed_formats++);
    std::vector<SeededDocument> seeded_docs;
    std::vector<HeldBackDocument> held_back;
    const auto plans = intelligence_plans(cases);
    std::vector<DocketPaper> docket_papers;
    for (const auto& d : docs) {
        const auto& case_docs = cases.at(d.case_pos).documents;
        // For a case planned to go stale, the last document is held back, provided another one
        // remains to be filed. Of four documents three go in now; a single document is filed as
        // usual. Comparing addresses works because `spec` points into this same list.
        const bool later = plans.at(d.case_pos) == IntelligencePlan::StaleAfterSeal &&
                           case_docs.size() > 1 && d.spec == &case_docs.back();
        store::NewDocument nd;
        nd.case_id = case_ids.at(d.case_pos);
        nd.filename = d.spec->filename;
        nd.original_filename = d.spec->filename;
        nd.source = d.spec->source;
        nd.sha256 = d.sha256;
        nd.size = d.size;
        nd.page_count = d.pages;
        nd.document_date = opt(d.spec->document_date);
        nd.document_type = d.spec->document_type;
        if (later) {
            // Skips the rest of the loop, so a held-back document is not queued, counted, given
            // activity or added to the docket papers here; seed_intelligence receives it instead.
            held_back.push_back({d.case_pos, nd});
            continue;
        }
        auto doc_id = store::insert_document(*conn, nd);
        queue_processing(*conn, nd.case_id, doc_id);
        seeded_docs.push_back({nd.case_id, doc_id, nd.filename});
        if (d.spec->source == "NYSCEF")
            docket_papers.push_back({d.case_pos, doc_id, d.spec, d.sha256});
        ++report.documents;
    }
    while (filed_formats < formats.size()) file_format(filed_formats++);
    seeded_docs.insert(seeded_docs.end(), format_docs.begin(), format_docs.end());
    const auto activity = seed_activity(*conn, seeded_cases, seeded_docs, user_names, user_colors);
    // The passwords reach the disk before the accounts exist: a seed cut short leaves no account
    // whose password is written nowhere, and the next start seeds again over the file.
    write_credentials(credentials_file, creds);
    try {
        tx.commit();
    } catch (...) {
        // The file would hold passwords of accounts that were never created. With the error code a
        // failed removal does not throw, so the commit's own exception is the one that reaches the
        // caller.
        std::error_code ec;
        std::filesystem::remove(credentials_file, ec);
        throw;
    }
    const auto intake =
        seed_intake(s, *conn, cases, case_ids, user_ids.at("eleanor.whitcombe@whitcombe.example"));
    report.documents += seed_waiting_documents(s, *conn, cases, case_ids);
    // A dismissed document keeps the history of its run: it is processed by the service's own
    // job (the first in the queue), then set aside as a person would.
    if (!dismissals.empty()) {
        // The runner is given the services and not `conn`, so the queued runs have to be committed
        // before it starts.
        pipeline::JobRunner runner(s, {1, 120});
        for (const auto& d : dismissals) {
            // Each pass runs one job and dismisses one document, which pairs them up only because
            // `dismissals` is in the order in which the runs were queued.
            runner.run_one();
            pipeline::dismiss(*conn, d.document_id, d.by);
        }
    }
    // Gets the same `plans` that chose the held-back documents, so both sides agree on which cases
    // go stale.
    seed_intelligence(s, case_ids, plans, held_back, user_ids.at("admin@merid.example"));
    std::vector<DocketCase> docket_cases;
    for (const auto& sc : seeded_cases) {
        // Keeps the portfolio's order, which the `case_pos` of the docket papers refers to. A lead
        // of 0 stands for a case without attorneys.
        docket_cases.push_back({sc.spec, sc.id, sc.attorneys.empty() ? 0 : sc.attorneys.front()});
    }
    seed_dockets(s, docket_cases, docket_papers);
    std::vector<SubmissionSeedFirm> submitting;
    for (size_t f = 0; f < firm_ids.size(); ++f) {
        if (firm_attorneys[f].empty()) continue;
        // The firm's index is passed along because skipped firms make the position in this list
        // differ from it.
        submitting.push_back({firm_ids[f], static_cast<int>(f), firm_attorneys[f].front()});
    }
    seed_submissions(s, submitting, seeded_cases, user_ids.at("admin@merid.example"));
    // Set only once all the steps have run; an exception on the way leaves the caller without a
    // report.
    report.seeded = true;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - started)
                  .count();
    spdlog::info(
        "seeded the demo portfolio: {} users, {} cases, {} documents, {} notes, {} messages, "
        "{} events, {} intake folders, {} intake holds in {} ms",
        report.users, report.cases, report.documents, activity.notes, activity.messages,
        activity.events, intake.folders, intake.holds, ms);
    return report;
}

}  // namespace merid::server::demo
