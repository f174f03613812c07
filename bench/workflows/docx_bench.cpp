// Assembles a 100-page court paper with the service's .docx writer (the XML of every part
// written through the XML writer, then zipped), and zips the same finished parts with
// `zip -6`, and prints the medians and their ratio. Not a test: it never fails on a figure.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "workflows/docx.hpp"

namespace fs = std::filesystem;
using namespace merid::server::workflows;

namespace {

// Returns the sorted sample at index size / 2, the eighth of the default 15 runs, so a few slow
// outliers do not move the figure. runs has to be at least 1 for that element to exist.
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

// About 100 double-spaced pages: 500 numbered paragraphs of about five lines, each with a
// footnote, under a heading every ten paragraphs, and a gap every seventh.
Draft hundred_pages() {
    Draft d;
    d.title = "Verified answer with affirmative defenses";
    d.form = Form::CourtPaper;
    d.caption = {"Supreme Court", "Kings", "512345/2026", "Alvarez v. Harbor Point Builders LLC"};
    d.letter.firm = "Whitcombe Adler & Reyes LLP";
    d.letter.date = "2027-01-02";
    d.signature = {"Eleanor Whitcombe", "Whitcombe Adler & Reyes LLP",
                   "Attorneys for the defendant"};
    // Ends in a comma and a blank because it is used twice in a row and then followed by "and says
    // so.", which closes the sentence.
    const std::string sentence =
        "The defendant denies knowledge or information sufficient to form a belief as to the "
        "allegations of this paragraph, including the height of the scaffold and who directed "
        "the work on the morning of the accident, ";
    for (int i = 0; i < 500; ++i) {
        // Headings come at i = 0, 10 and so on to 490, numbered Part 1 to Part 50.
        if (i % 10 == 0) {
            Paragraph h;
            h.style = Style::Heading;
            h.spans.push_back({Span::Kind::Bold, "Part " + std::to_string(i / 10 + 1), 0});
            d.body.push_back(std::move(h));
        }
        Paragraph p;
        p.style = Style::Numbered;
        p.spans.push_back({Span::Kind::Text, sentence + sentence, 0});
        // The footnote must be added before the span that refers to it: the span stores the list's
        // new size as its number, so the first note is 1. The spans without a note carry 0.
        d.footnotes.push_back({12, 2, 100, 160, "Accident report, Doc #12, p. 2",
                               "he stepped onto the second rung when the ladder kicked out"});
        p.spans.push_back({Span::Kind::Text, "and says so.", static_cast<int>(d.footnotes.size())});
        // Hits i = 0, 7 and so on to 497, which makes 72 gaps.
        if (i % 7 == 0) p.spans.push_back({Span::Kind::Gap, gap_text("confirm paragraph"), 0});
        d.body.push_back(std::move(p));
    }
    return d;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 15;
    const auto draft = hundred_pages();
    std::string bytes;
    // Covers writing the XML as well as zipping it. The result of the last run is kept for the
    // size printed below.
    const double ours = median_seconds(runs, [&] { bytes = build_docx(draft); });

    const auto dir = fs::temp_directory_path() / ("merid-bench-docx." + std::to_string(::getpid()));
    fs::create_directories(dir / "parts");
    std::string names;
    for (const auto& [name, data] : docx_parts(draft)) {
        // A part's name may contain directories, so its parent is created before the file is
        // written.
        const auto path = dir / "parts" / name;
        fs::create_directories(path.parent_path());
        // The temporary stream closes at the end of this statement, so the part is complete on
        // disk before zip reads it.
        std::ofstream(path, std::ios::binary) << data;
        names += " '" + name + "'";
    }
    // Changing into the directory first makes the archive store the parts under their own relative
    // names. -X leaves out extra file attributes, which would add to the size.
    const auto zip_cmd = "cd '" + (dir / "parts").string() + "' && zip -q -6 -X '" +
                         (dir / "plain.zip").string() + "'" + names;
    const double zip = median_seconds(runs, [&] {
        // An existing archive would be updated instead of written anew, so each run starts without
        // one.
        fs::remove(dir / "plain.zip");
        if (std::system(zip_cmd.c_str()) != 0) {
            std::fprintf(stderr, "failed: %s\n", zip_cmd.c_str());
            std::exit(1);
        }
    });
    // Has to be read before the directory is removed on the next line.
    const auto zipped = fs::file_size(dir / "plain.zip");
    fs::remove_all(dir);
    std::printf(
        "docx  assembly of a 100-page draft (500 paragraphs, 500 footnotes): %.1f ms, "
        "%zu bytes\n",
        ours * 1000, bytes.size());
    std::printf(
        "zip   -6 of the same parts:                                     %.1f ms, "
        "%ju bytes\n",
        zip * 1000, static_cast<std::uintmax_t>(zipped));
    // The verdict uses the unrounded ratio: 60 ms against 50 ms prints 1.20x and met, while 1.504
    // prints as 1.50x and still counts as MISSED.
    std::printf("ratio %.2fx (goal <= 1.5x) %s\n", ours / zip,
                ours / zip <= 1.5 ? "met" : "MISSED");
    return 0;
}
