/*
 * Runs one case's docket refresh job: looks the case up with the provider, copies its entries into
 * the mirror page by page, then settles the job. Each pass writes under its own generation number,
 * and finish_sync uses that number to tell rows seen in this pass from older ones. Progress text
 * goes into the case's refresh state along the way. Provider and network errors end in a deferral,
 * a delayed retry or a final failure, and the refresh state is updated together with the job.
 */
#include "docket/sync.hpp"

#include <spdlog/spdlog.h>

#include "docket/store.hpp"
#include "net/outbound.hpp"

namespace merid::server::docket {

namespace {

constexpr int kMaxPages = 1000;  // a provider that never ends its paging is cut off here

// Doubles the wait with each attempt: 10 s after the first, 20 s after the second, 160 s after the
// fifth. The sixth would give 320 and is cut to 300; capping the shift at 6 keeps large counts
// from overflowing.
int backoff_seconds(std::int64_t attempts) {
    return static_cast<int>(
        std::min<std::int64_t>(300, 5LL << std::min<std::int64_t>(attempts, 6)));
}

}  // namespace

void run_refresh(app::Services& s, store::Connection& c, const pipeline::ClaimedJob& job,
                 const std::string& owner) {
    // A job without a case id and one whose case no longer exists both end here as completed, so
    // neither is retried.
    const auto ref = job.case_id ? case_ref(c, *job.case_id) : std::nullopt;
    if (!ref) {
        pipeline::complete_job(c, job.id, owner, R"({"skipped":"no case"})");
        return;
    }
    if (!ref->nyscef_index_number) {
        set_refresh_state(c, ref->id, "failed", std::nullopt, "This case has no index number yet.");
        pipeline::fail_attempt(c, job.id, owner, true, "This case has no index number yet.");
        return;
    }
    const auto& index = *ref->nyscef_index_number;
    // Settles the job and the case's state together. With 5 attempts allowed, a non-final error on
    // attempt 2 puts the job back in the queue, while the same error on attempt 5 is recorded as
    // failed.
    auto fail = [&](const std::string& why, bool final, int retry_in) {
        if (final || job.attempts >= job.max_attempts) {
            set_refresh_state(c, ref->id, "failed", std::nullopt, why);
            pipeline::fail_attempt(c, job.id, owner, true, why);
        } else {
            set_refresh_state(c, ref->id, "queued",
                              why + " Trying again in " + std::to_string(retry_in) + " seconds.");
            retry_job_later(c, job.id, owner, retry_in, why);
        }
    };
    try {
        auto provider = make_provider(s.config);
        set_refresh_state(c, ref->id, "refreshing",
                          "Looking up " + index + " with " + provider->name() + ".");
        const auto sources = provider->find_cases(index, ref->court);
        if (sources.empty()) {
            // Nothing listed is no reason to drop what was mirrored before.
            store::Transaction tx(c);
            finish_sync(c, ref->id, 0, provider->name());
            set_refresh_state(c, ref->id, "complete",
                              provider->name() + " lists no docket for " + index + " yet.");
            pipeline::complete_job(c, job.id, owner, R"({"entries":0,"sources":0})");
            tx.commit();
            return;
        }
        // The generation starts only once the lookup has returned sources, so a failed lookup
        // leaves the mirror's numbering alone.
        const auto generation = begin_sync(c, ref->id);
        // Runs on across pages and sources: if the first source yields 3 entries (0 to 2), the
        // next one starts at 3. Skipped entries use no number.
        std::int64_t position = 0;
        std::size_t n = 0;
        for (const auto& source : sources) {
            ++n;
            std::optional<std::string> page;
            for (int p = 1; p <= kMaxPages; ++p) {
                set_refresh_state(
                    c, ref->id, "refreshing",
                    "Syncing " + (source.case_number.empty() ? index : source.case_number) +
                        " (source " + std::to_string(n) + " of " + std::to_string(sources.size()) +
                        ", page " + std::to_string(p) + ").");
                // Fetched before the transaction opens, so none is held during the network call.
                // Each page commits by itself, and pages already written stay if a later one
                // fails.
                const auto got = provider->list_entries(source.provider_case_id, page);
                store::Transaction tx(c);
                for (const auto& e : got.entries) {
                    // The mirror finds rows by provider id, so an entry without one could not be
                    // matched on the next pass.
                    if (e.provider_entry_id.empty()) continue;
                    upsert_entry(c, ref->id, generation, position++, source, e);
                }
                tx.commit();
                if (!got.next_page) break;
                page = got.next_page;
            }
        }
        // Reached only after the loop over the sources has ended without an exception, so a pass
        // broken off by an error removes no rows. Removal, sync stamp and job completion commit as
        // one.
        store::Transaction tx(c);
        const auto removed = finish_sync(c, ref->id, generation, provider->name());
        boost::json::object result;
        result["entries"] = position;
        result["sources"] = static_cast<std::int64_t>(sources.size());
        result["removed"] = removed;
        pipeline::complete_job(c, job.id, owner, boost::json::serialize(result));
        tx.commit();
    } catch (const ProviderError& e) {
        switch (e.kind) {
            // Bypasses `fail`, so the attempt limit is not checked here and waiting is not shown
            // as a failure. The wait is at least 1 second, even if the provider gave 0.
            case ProviderError::Kind::Busy: {
                const int wait = std::max(1, e.retry_after_seconds);
                set_refresh_state(c, ref->id, "queued",
                                  "The docket provider asked us to wait; syncing again in " +
                                      std::to_string(wait) + " seconds.");
                pipeline::defer_job(c, job.id, owner, wait, job.payload);
                return;
            }
            case ProviderError::Kind::Refused:
            case ProviderError::Kind::Quota:
            case ProviderError::Kind::NotFound:
                return fail(e.what(), true, 0);
            case ProviderError::Kind::BadDocument:
            case ProviderError::Kind::Unavailable:
                return fail(e.what(), false, backoff_seconds(job.attempts));
        }
    } catch (const net::OutboundError& e) {
        spdlog::warn("docket sync of case {}: {}", ref->id, e.what());
        fail("The court docket provider could not be reached.", false,
             backoff_seconds(job.attempts));
    }
}

}  // namespace merid::server::docket
