// Builds a 50-exhibit binder and ZIP with the service's own builders, then does the plain
// equivalent with the command-line tools on the same files (qpdf --empty --pages: the pages
// concatenated, no cover, slip sheets, stamps or bookmarks; zip: the files and nothing else),
// and prints the medians and their ratios. Not a test: it never fails on a figure.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "documents/files.hpp"
#include "exhibits/binder.hpp"
#include "exhibits/zip_export.hpp"
#include "pdf/typesetter.hpp"
#include "store/database.hpp"

namespace fs = std::filesystem;
using namespace merid::server;

namespace {

// Times each call of work by itself on the steady clock and returns the sorted sample at index
// size / 2: the third of five runs, and with four runs also the third, not a mean of the middle
// two. The sample must not be empty, so runs has to be at least 1.
double median_seconds(int runs, const std::function<void()>& work) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        t.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// A nonzero status from the shell, which includes a tool that is not installed, ends the program,
// so a failed command cannot pass as a fast run in the medians.
void run_tool(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int exhibits_n = argc > 1 ? std::atoi(argv[1]) : 50;
    const int pages_each = argc > 2 ? std::atoi(argv[2]) : 6;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
    // The process id in the name keeps two benchmarks running at the same time out of each other's
    // directory.
    const fs::path dir =
        fs::temp_directory_path() / ("merid-bench-exhibits-" + std::to_string(::getpid()));
    fs::create_directories(dir / "files");
    const documents::FileStore files(dir / "store");
    store::Connection conn(dir / "bench.sqlite3");

    exhibits::ExportPlan plan;
    plan.case_id = 42;
    plan.caption = "Doe v. Acme Construction";
    std::string file_list;
    std::int64_t bytes = 0;
    // Each turn typesets one source PDF, puts it in the store for the service's builders and
    // copies it out under its exhibit name for the command-line tools, so both sides work on the
    // same bytes.
    for (int i = 0; i < exhibits_n; ++i) {
        pdf::BlockList b;
        b.title("Exhibit source " + std::to_string(i + 1));
        for (int p = 0; p < pages_each; ++p) {
            for (int k = 0; k < 12; ++k) {
                b.para(
                    "The scaffold plank on the fourth floor was not secured to the frame, and "
                    "the hoist gate stood open during the pour.");
            }
            // Breaks go between pages, none after the last: six pages get five breaks.
            if (p + 1 < pages_each) b.page_break();
        }
        pdf::DocumentFrame frame;
        frame.title = "Source " + std::to_string(i + 1);
        const auto pdf_bytes = pdf::typeset(frame, b.blocks()).bytes;
        bytes += static_cast<std::int64_t>(pdf_bytes.size());
        exhibits::Exhibit e;
        e.source.id = i + 1;
        e.source.case_id = 42;
        // The value put() returns is the key that path_of() takes a few lines down to find the
        // stored file.
        e.source.sha256 = files.put(pdf_bytes);
        e.source.live = true;
        e.name = "Source " + std::to_string(i + 1) + ".pdf";
        plan.exhibits.push_back(e);
        const auto copy = dir / "files" / e.name;
        fs::copy_file(files.path_of(e.source.sha256), copy, fs::copy_options::overwrite_existing);
        // The names contain a blank ("Source 1.pdf"), so each path is quoted for the shell. The
        // leading blank lets the list follow straight after a command's last word.
        file_list += " '" + copy.string() + "'";
    }
    const exhibits::Progress quiet = [](const std::string&) {};

    // Each run gets its own copy of the plan, so nothing a build changes in it can reach the next
    // run. The copy is part of the measured time. A true result from the builder counts as
    // failure.
    const double binder = median_seconds(runs, [&] {
        auto p = plan;
        if (exhibits::build_binder(p, conn, files, dir / "binder.pdf", quiet)) std::exit(1);
    });
    const double qpdf = median_seconds(runs, [&] {
        run_tool("qpdf --empty --pages" + file_list + " -- '" + (dir / "plain.pdf").string() + "'");
    });
    const double zip = median_seconds(runs, [&] {
        auto p = plan;
        if (exhibits::build_zip(p, files, dir / "exhibits.zip", quiet)) std::exit(1);
    });
    const double zip_tool = median_seconds(runs, [&] {
        // zip updates an archive that already exists, so the last one is removed to make each run
        // start from nothing. On the first run there is no file, which remove() accepts.
        fs::remove(dir / "plain.zip");
        run_tool("zip -q -j '" + (dir / "plain.zip").string() + "'" + file_list);
    });

    std::printf("exhibit export: %d exhibits x %d pages, %.1f MB of PDFs, median of %d runs\n",
                exhibits_n, pages_each, static_cast<double>(bytes) / 1e6, runs);
    std::printf("%-8s %12s %12s %8s\n", "", "merid (s)", "tool (s)", "ratio");
    // Ratios are service time over tool time: 3 s against 2 s prints 1.50x, and a value below 1
    // means the service was faster.
    std::printf("%-8s %12.3f %12.3f %7.2fx   (qpdf --empty --pages)\n", "binder", binder, qpdf,
                binder / qpdf);
    std::printf("%-8s %12.3f %12.3f %7.2fx   (zip -q -j)\n", "zip", zip, zip_tool, zip / zip_tool);
    // The sizes are read from the output of the last runs, so this has to come before the
    // directory is removed.
    std::printf("binder %.1f MB, qpdf %.1f MB; zip %.1f MB, zip tool %.1f MB\n",
                static_cast<double>(fs::file_size(dir / "binder.pdf")) / 1e6,
                static_cast<double>(fs::file_size(dir / "plain.pdf")) / 1e6,
                static_cast<double>(fs::file_size(dir / "exhibits.zip")) / 1e6,
                static_cast<double>(fs::file_size(dir / "plain.zip")) / 1e6);
    fs::remove_all(dir);
    return 0;
}
