// Retrieval latency at 10k, 100k and 1M passages: the service's own retrieve() over a synthetic
// index, for a rare and a common term, unfiltered and kept to one case or one firm's half of
// the documents. Prints p50/p95 per cell and the filtered/unfiltered ratios.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "chat/retrieve.hpp"
#include "store/database.hpp"
#include "store/migrate.hpp"

using namespace merid::server;
namespace fs = std::filesystem;

namespace {

// Passages fill documents and documents fill cases in order, so a case covers 64 consecutive
// passages. At 10000 passages this makes 1250 documents in 157 cases, the last one partly filled.
constexpr int kPassagesPerDocument = 8;
constexpr int kDocumentsPerCase = 8;
constexpr int kWordsPerPassage = 60;
constexpr int kVocabulary = 20000;

// Spells i in base 16, lowest digit first, one syllable per digit: 2 gives "mer" and 18 gives
// "merlo". The loop body runs before the test so that 0 still yields "ka". The index must not be
// negative.
std::string word(int i) {
    static const char* syll[] = {"ka",  "lo", "mer", "dan", "tis", "vor", "pel", "sun",
                                 "gri", "bo", "ten", "ra",  "shi", "nu",  "el",  "qua"};
    std::string w;
    do {
        w += syll[i % 16];
        i /= 16;
    } while (i > 0);
    return w;
}

struct Timing {
    double p50, p95;
};

// Runs the same query 40 times on one connection and keeps every time, the first, coldest run
// included.
Timing time_queries(store::Connection& c, const std::vector<std::string>& terms,
                    const std::set<std::int64_t>& docs, bool all) {
    std::vector<double> ms;
    chat::RetrieveOptions o;
    o.fetch = 50;
    o.keep = 50;
    o.per_document = 50;
    o.all_documents = all;
    for (int i = 0; i < 40; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        auto r = chat::retrieve(c, terms, docs, o);
        const auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        if (r.size() > 1000) std::puts("");  // keep the result alive
    }
    std::sort(ms.begin(), ms.end());
    // With 40 sorted samples the median is index 20 and p95 is index 38, the second slowest run,
    // so one outlier does not set the p95.
    return {ms[ms.size() / 2], ms[ms.size() * 95 / 100]};
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes = {10000, 100000, 1000000};
    // Sizes given as arguments replace the default list rather than add to it; std::stoi throws on
    // text that is not a number.
    if (argc > 1) {
        sizes.clear();
        for (int i = 1; i < argc; ++i) sizes.push_back(std::stoi(argv[i]));
    }
    std::printf(
        "retrieval: top-50 passages, p50 / p95 ms over 40 queries (common = a term in ~20%% "
        "of passages, rare = ~0.01%%)\n");
    std::printf("%10s | %-22s | %-22s | %-22s | %-22s | %s\n", "passages", "rare, all",
                "rare, one case", "common, all", "common, one case", "firm half (common)");
    for (int n : sizes) {
        const auto dir = fs::temp_directory_path() / ("merid-retrieval-" + std::to_string(n));
        // A run that stopped early may have left its database here. The inserts below use fixed
        // ids from 1, so they need empty tables.
        fs::remove_all(dir);
        fs::create_directories(dir);
        store::Connection c(dir / "bench.sqlite3");
        store::migrate(c);
        // Only passages are inserted, with document and case ids that have no rows of their own,
        // so enforced foreign keys would get in the way of the load.
        c.exec("PRAGMA foreign_keys = OFF");
        // The seed is fixed and set anew for each size, so repeated runs index the same text.
        std::mt19937_64 rng(42);
        // Zipf-like word choice: low indexes are common.
        std::uniform_real_distribution<double> u(0, 1);
        // Cubing a uniform number pushes the draws towards 0: 0.5 becomes 0.125 and gives index
        // 2500, so half of all draws fall in the lowest eighth of the vocabulary.
        auto pick = [&] { return static_cast<int>(std::pow(u(rng), 3.0) * kVocabulary); };
        const int documents = n / kPassagesPerDocument;
        {
            // One transaction spans the whole load, as a commit for each of up to a million
            // default passages would dominate the set-up time.
            store::Transaction tx(c);
            auto chunk = c.prepare(
                "INSERT INTO chunks (id, document_id, case_id, chunk_index, page, char_start, "
                "char_end, text) VALUES (?, ?, ?, ?, 1, 0, 0, ?)");
            auto index = c.prepare("INSERT INTO chunk_index (rowid, text) VALUES (?, ?)");
            for (int i = 0; i < n; ++i) {
                std::string text;
                for (int w = 0; w < kWordsPerPassage; ++w) {
                    if (w) text += ' ';
                    text += word(pick());
                }
                // Hits passages 7, 10007, 20007 and so on, one in 10000. Passage 7 is the last of
                // document 1, which puts the term in case 1 at every size above 7.
                if (i % 10000 == 7) text += " zyxtarragon";  // the rare term
                const int doc = i / kPassagesPerDocument + 1;
                // Ids count from 1 while i counts from 0: i = 64 becomes passage 65, document 9,
                // case 2, chunk index 0. Each statement is reset after its run because SQLite
                // refuses new bindings on one that is still active.
                chunk
                    .bind_all(i + 1, doc, (doc - 1) / kDocumentsPerCase + 1,
                              i % kPassagesPerDocument, text)
                    .run();
                chunk.reset();
                // The index row takes the passage's own id, which is what ties a text match back
                // to its row in chunks.
                index.bind_all(i + 1, text).run();
                index.reset();
            }
            tx.commit();
        }
        std::set<std::int64_t> all, one_case, half;
        for (int d = 1; d <= documents; ++d) {
            all.insert(d);
            // Takes the even documents, so the filter cuts evenly through every case. The rare
            // term's first passage is in document 1, outside this half, which is queried for the
            // common term only.
            if (d % 2 == 0) half.insert(d);
        }
        // The case holding the rare term's first passage, so both filters can find something.
        for (int d = 1; d <= kDocumentsPerCase; ++d) one_case.insert(d);
        const std::vector<std::string> rare = {"zyxtarragon"}, common = {word(2)};
        const auto ra = time_queries(c, rare, all, true);
        const auto rc = time_queries(c, rare, one_case, false);
        const auto ca = time_queries(c, common, all, true);
        const auto cc = time_queries(c, common, one_case, false);
        const auto ch = time_queries(c, common, half, false);
        // The closing factor divides the p95 of the half-filtered query by that of the unfiltered
        // one; above 1 the filter costs time.
        std::printf(
            "%10d | %8.2f / %-11.2f | %8.2f / %-11.2f | %8.2f / %-11.2f | %8.2f / %-11.2f | %.2f / "
            "%.2f (%.2fx)\n",
            n, ra.p50, ra.p95, rc.p50, rc.p95, ca.p50, ca.p95, cc.p50, cc.p95, ch.p50, ch.p95,
            ch.p95 / ca.p95);
        std::fflush(stdout);
        fs::remove_all(dir);
    }
    return 0;
}
