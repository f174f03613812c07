/*
 * Carries one docket acquisition forward by a single pass of its job. The pass loads the
 * acquisition and its entry, then resumes at the stage stored in the acquisition row: purchase
 * check, order, download and storage, or waiting for processing. Progress is kept in that row, so
 * a later pass, possibly after a long wait, can continue from it. A pass that handles its outcome
 * completes the job, defers it or schedules a retry. Provider and network errors are sorted into
 * those same outcomes, while other exceptions go to the caller.
 */
#include "docket/acquire.hpp"

#include <spdlog/spdlog.h>

#include <boost/json.hpp>
#include <fstream>

#include "docket/store.hpp"
#include "documents/store.hpp"
#include "net/outbound.hpp"
#include "pipeline/job_payload.hpp"
#include "pipeline/upload_store.hpp"
#include "util/crypto.hpp"

namespace merid::server::docket {

namespace fs = std::filesystem;

namespace {

constexpr int kProcessingPollSeconds = 1;
constexpr int kOrderPollSeconds = 5;

// Doubles the delay with each attempt: 1 gives 4 seconds, 3 gives 16, and 7 or more gives 256.
// Capping the exponent keeps the shift in range for large attempt counts.
int backoff_seconds(std::int64_t attempts) {
    return static_cast<int>(
        std::min<std::int64_t>(300, 2LL << std::min<std::int64_t>(attempts, 7)));
}

// The first text that is present and not empty wins, in the order name, description, entry text.
std::string entry_title(const DocketEntry& e) {
    for (const auto* t : {&e.document_name, &e.document_description, &e.entry_text}) {
        if (*t && !(*t)->empty()) return **t;
    }
    return "Docket document";
}

// "<index> NYSCEF Doc <n> - <title>.pdf", with what a file name cannot hold left out.
std::string filename_for(const std::optional<std::string>& index, const DocketEntry& e) {
    std::string name = index.value_or("Docket");
    name += " NYSCEF Doc ";
    name += e.docket_number ? std::to_string(*e.docket_number) : "entry " + std::to_string(e.id);
    name += " - " + entry_title(e);
    std::string clean;
    for (const char ch : name) {
        // Bytes are compared unsigned, so UTF-8 bytes from 0x80 up are kept and only control bytes
        // fall below 0x20. For example, index "150001/2023", number 12 and title "Order: granted"
        // give "150001-2023 NYSCEF Doc 12 - Order granted.pdf".
        const auto u = static_cast<unsigned char>(ch);
        if (ch == '/' || ch == '\\') {
            clean += '-';
        } else if (u >= 0x20 && ch != ':' && ch != '*' && ch != '?' && ch != '"' && ch != '<' &&
                   ch != '>' && ch != '|') {
            clean += ch;
        }
    }
    // The limit counts bytes and is applied before the extension is added, so the name always
    // keeps its ".pdf" and is at most 184 bytes long.
    if (clean.size() > 180) clean.resize(180);
    return clean + ".pdf";
}

bool starts_as_pdf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    char head[5] = {};
    in.read(head, 5);
    // A file that is shorter than five bytes or cannot be opened fails the count check and is not
    // taken for a PDF.
    return in.gcount() == 5 && std::string_view(head, 5) == "%PDF-";
}

std::string sha256_of(const fs::path& file) {
    util::Sha256 h;
    std::ifstream in(file, std::ios::binary);
    std::vector<char> buf(64 * 1024);
    while (in) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        // The last read usually comes up short and sets the stream's fail state, yet its bytes
        // still count; hashing by gcount() inside the loop includes them.
        if (in.gcount() > 0) h.update(std::string_view(buf.data(), std::size_t(in.gcount())));
    }
    return h.hex_digest();
}

// Holds references to the services, connection, job and owner, so an object must not outlive the
// call that made it.
class Run {
public:
    Run(app::Services& s, store::Connection& c, const pipeline::ClaimedJob& job,
        const std::string& owner)
        : s_(s), c_(c), job_(job), owner_(owner) {}

    void go() {
        const auto payload = pipeline::payload_object(job_.payload);
        const auto a = acquisition(c_, pipeline::payload_int(payload, "acquisition_id", 0));
        // An acquisition that cannot be found completes the job as skipped, since a retry would
        // have nothing to work on.
        if (!a) return done(R"({"skipped":"no acquisition"})");
        a_ = *a;
        // These stages are final. A job that runs again for such an acquisition finishes without
        // contacting the provider.
        if (a_.status == "acquired" || a_.status == "failed" || a_.status == "quota_blocked") {
            return done("{}");
        }
        const auto entry =
            a_.docket_entry_id ? entry_of(c_, a_.case_id, *a_.docket_entry_id) : std::nullopt;
        if (!entry) return end("failed", kVanished);
        e_ = *entry;
        // The entry may have gained a document since this was queued; then the acquisition
        // completes without a purchase. The processing stage is exempt because it must still wait
        // until its document can be queried.
        if (e_.linked_document_id && a_.status != "processing") {
            complete_acquisition(c_, a_.id, e_.id, *e_.linked_document_id);
            return done("{}");
        }
        try {
            step();
        } catch (const ProviderError& err) {
            provider_failed(err);
        } catch (const net::OutboundError& err) {
            spdlog::warn("docket acquisition {}: {}", a_.id, err.what());
            transient("The court docket provider could not be reached.");
        }
    }

private:
    // Dispatches on the status loaded at the start of the pass. Downloading and storing both
    // restart the download, because the partial file does not outlive a pass.
    void step() {
        if (a_.status == "queued" || a_.status == "fetching_metadata") return begin();
        if (a_.status == "ordering") return poll_order();
        if (a_.status == "downloading" || a_.status == "storing") return fetch();
        if (a_.status == "processing") return wait_for_processing();
        end("failed", "The acquisition is in an unknown state.");
    }

    void begin() {
        set_acquisition_stage(c_, a_.id, "fetching_metadata", "Checking the purchase limit.");
        // Checked before any provider call, so a blocked request orders nothing. With a limit of
        // 20, the twentieth purchase goes through and the next is blocked; zero or less switches
        // the limit off.
        const auto limit = s_.config.docket_monthly_limit;
        if (limit > 0 && purchases_this_month(c_) >= limit) {
            return end("quota_blocked", "The monthly limit of " + std::to_string(limit) +
                                            " docket document purchases has been reached.");
        }
        if (!e_.provider_document_id) {
            return end("failed", "The docket provider lists no document for this entry.");
        }
        if (a_.mode == "order") {
            auto provider = make_provider(s_.config);
            set_acquisition_stage(c_, a_.id, "ordering", "Ordering the document from the court.");
            const auto order = provider->order_document(*e_.provider_document_id);
            // The order is stored before the job is deferred, because the next pass has only the
            // row to tell it which order to poll.
            set_acquisition_order(c_, a_.id, order);
            set_acquisition_stage(c_, a_.id, "ordering",
                                  "Ordered through " + provider->name() +
                                      "; waiting for the court to release the document.");
            return wait(kOrderPollSeconds);
        }
        set_acquisition_stage(c_, a_.id, "downloading", "Downloading the PDF.");
        fetch();
    }

    void poll_order() {
        auto provider = make_provider(s_.config);
        if (!a_.order_id) return end("failed", "The court retrieval order was lost.");
        const auto st = provider->order_status(*a_.order_id);
        if (st.stage == OrderState::Stage::Failed) {
            return end("failed", st.error.value_or("The court could not supply the document."));
        }
        if (st.stage == OrderState::Stage::Pending) {
            // The provider's own waiting time is used when it is positive; otherwise the order is
            // polled again after five seconds.
            return wait(st.retry_after_seconds > 0 ? st.retry_after_seconds : kOrderPollSeconds);
        }
        set_acquisition_stage(c_, a_.id, "downloading",
                              "The court released the document; downloading the PDF.");
        fetch();
    }

    void fetch() {
        auto provider = make_provider(s_.config);
        const auto dir = s_.documents->incoming_dir();
        fs::create_directories(dir);
        // The name depends only on the acquisition id, so a repeated download reuses the same
        // path.
        const auto part = dir / ("docket-" + std::to_string(a_.id) + ".part");
        // Removes the partial file on every way out of the function, exceptions included. The
        // error_code overload keeps the destructor from throwing, and a file that is already gone
        // is no error.
        struct Cleanup {
            fs::path p;
            ~Cleanup() {
                std::error_code ec;
                fs::remove(p, ec);
            }
        } cleanup{part};
        provider->download(*e_.provider_document_id, part);
        if (!starts_as_pdf(part)) {
            // Thrown so that it takes the same route as the provider's own errors:
            // provider_failed() ends the acquisition at once, without a retry.
            throw ProviderError(ProviderError::Kind::BadDocument,
                                "The court docket provider sent a file that is not a PDF.");
        }
        set_acquisition_stage(c_, a_.id, "storing", "Storing the PDF in the case file.");
        const auto sha = sha256_of(part);
        const auto size = static_cast<std::int64_t>(fs::file_size(part));
        // The document row, its processing job and the acquisition's link are committed together,
        // so no document is left without a job and no processing stage without a document. The
        // download and hashing are done beforehand, which keeps the transaction short.
        store::Transaction tx(c_);
        // Identical content already in the case is linked instead of filed twice. That document
        // may have been processed long ago, so its progress is checked straight after the commit,
        // with no wait first.
        if (const auto held = pipeline::live_document_with_content(c_, a_.case_id, sha)) {
            set_acquisition_document(c_, a_.id, held->id, a_.mode == "download");
            set_acquisition_stage(c_, a_.id, "processing",
                                  "The case already holds these bytes; linking that document.");
            tx.commit();
            return wait_for_processing_of(held->id);
        }
        // The bytes go into the document store before a row refers to their hash.
        s_.documents->put_file(part, sha);
        documents::NewDocument d;
        d.case_id = a_.case_id;
        const auto ref = case_ref(c_, a_.case_id);
        d.filename = filename_for(ref ? ref->nyscef_index_number : std::nullopt, e_);
        d.original_filename = d.filename;
        d.source = "NYSCEF";
        d.content_type = "application/pdf";
        d.sha256 = sha;
        d.size = size;
        d.document_date = e_.document_filed_date ? e_.document_filed_date : e_.docket_entry_date;
        const auto id = documents::insert_document(c_, d);
        pipeline::queue_processing(c_, a_.case_id, id, R"({"reason":"docket_acquisition"})",
                                   pipeline::JobPriority::Upload);
        set_acquisition_document(c_, a_.id, id, a_.mode == "download");
        set_acquisition_stage(c_, a_.id, "processing",
                              "Reading and indexing the document (document intelligence).");
        tx.commit();
        wait(kProcessingPollSeconds);
    }

    void wait_for_processing() {
        if (!a_.document_id) return end("failed", "The acquired document was lost.");
        wait_for_processing_of(*a_.document_id);
    }

    void wait_for_processing_of(std::int64_t document_id) {
        const auto p = document_progress(c_, document_id);
        if (!p) return end("failed", "The acquired document was removed from the case.");
        // Tested before `ended`, so a document that can be queried counts as acquired even if its
        // processing is also marked as ended.
        if (p->queryable) {
            complete_acquisition(c_, a_.id, e_.id, document_id);
            return done("{\"document_id\":" + std::to_string(document_id) + "}");
        }
        if (p->ended) return end("failed", "Processing failed: " + p->failure.value_or(""));
        wait(kProcessingPollSeconds);
    }

    // Sorts provider errors by what a later attempt could change: busy waits, unavailable retries
    // with backoff, and the others end the acquisition.
    void provider_failed(const ProviderError& err) {
        switch (err.kind) {
            case ProviderError::Kind::Busy:
                // A pass that began as queued is set to fetching_metadata, so the next one goes
                // through begin() again. Other passes keep the stage now in the row.
                set_acquisition_stage(
                    c_, a_.id, a_.status == "queued" ? "fetching_metadata" : current_status(),
                    "The docket provider asked us to wait.");
                // At least one second, so a missing or zero hint does not make the job due again
                // immediately.
                return wait(std::max(1, err.retry_after_seconds));
            case ProviderError::Kind::Quota:
                return end("quota_blocked", err.what());
            case ProviderError::Kind::Refused:
            case ProviderError::Kind::NotFound:
            case ProviderError::Kind::BadDocument:
                return end("failed", err.what());
            case ProviderError::Kind::Unavailable:
                return transient(err.what());
        }
    }

    // Reads the row again because a_ is the copy loaded at the start, and stage changes during the
    // pass are written only to the database.
    std::string current_status() {
        const auto now = acquisition(c_, a_.id);
        return now ? now->status : a_.status;
    }

    // With a maximum of 5 attempts, the fourth failure is retried after 32 seconds and the fifth
    // ends the acquisition as failed.
    void transient(const std::string& why) {
        if (job_.attempts >= job_.max_attempts) return end("failed", why);
        retry_job_later(c_, job_.id, owner_, backoff_seconds(job_.attempts), why);
    }

    // Records the outcome on the acquisition, then completes the job even for a failure, so the
    // queue does not run it again. The job's result repeats the status and reason.
    void end(const std::string& status, const std::string& why) {
        end_acquisition(c_, a_.id, status, why);
        boost::json::object r;
        r["status"] = status;
        r["error"] = why;
        done(boost::json::serialize(r));
    }

    void done(const std::string& result) { pipeline::complete_job(c_, job_.id, owner_, result); }

    // Hands the payload back unchanged, since the next pass finds its acquisition by the id in it.
    void wait(int seconds) { pipeline::defer_job(c_, job_.id, owner_, seconds, job_.payload); }

    app::Services& s_;
    store::Connection& c_;
    const pipeline::ClaimedJob& job_;
    const std::string& owner_;
    Acquisition a_;
    DocketEntry e_;
};

}  // namespace

void run_acquisition(app::Services& s, store::Connection& c, const pipeline::ClaimedJob& job,
                     const std::string& owner) {
    Run(s, c, job, owner).go();
}

}  // namespace merid::server::docket
