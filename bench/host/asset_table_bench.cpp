// The embedded asset table of merid-desktop, seen from the benchmark (bench/run host):
//   merid-bench-asset-table sizes            records, stored streams, stored and decoded bytes
//   merid-bench-asset-table extract DIR      every file as the scheme serves it, under DIR
//   merid-bench-asset-table streams DIR      each distinct stored Brotli stream as DIR/NNN.br
//   merid-bench-asset-table decode ROUNDS    decode every distinct stream ROUNDS times with the
//                                            host's own read path; one line of seconds per round
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "assets/asset_table.hpp"

namespace {

using merid::host::AssetRecord;
using merid::host::AssetTable;

// One record per distinct stored stream, in table order.
std::vector<const AssetRecord*> distinct_streams(const AssetTable& table) {
    std::vector<const AssetRecord*> out;
    std::set<std::size_t> offsets;
    for (const AssetRecord& record : table.records()) {
        // Files with identical bytes share one range of the blob, so the offset alone tells
        // streams apart and the first record in path order stands for its stream. Offsets 0, 40,
        // 40 give two entries. The pointers lead into the record array behind the table and stay
        // valid as long as that array does.
        if (offsets.insert(record.offset).second) out.push_back(&record);
    }
    return out;
}

// Creates the missing parent folders first, since asset keys may contain folders of their own. The
// result of mkpath is not looked at because a missing folder makes the open fail; a short write
// also counts as failure.
bool write_file(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

int sizes(const AssetTable& table) {
    std::size_t stored = 0, decoded_distinct = 0, decoded_all = 0;
    const auto streams = distinct_streams(table);
    // Stored bytes are summed per stream, decoded bytes both per stream and per record. Two
    // records of 100 bytes sharing one 30-byte stream give 30 stored, 100 distinct and 200 in all.
    for (const AssetRecord* record : streams) {
        stored += record->compressed_size;
        decoded_distinct += record->size;
    }
    for (const AssetRecord& record : table.records()) decoded_all += record.size;
    std::printf(
        "records %zu\nstreams %zu\nstored_bytes %zu\ndecoded_distinct_bytes %zu\n"
        "decoded_bytes %zu\n",
        table.size(), streams.size(), stored, decoded_distinct, decoded_all);
    return 0;
}

int extract(const AssetTable& table, const QString& dir) {
    for (const AssetRecord& record : table.records()) {
        const auto bytes = table.read(record);
        const QString key =
            QString::fromUtf8(record.path.data(), static_cast<qsizetype>(record.path.size()));
        // The key begins with "/", so it joins to dir without a separator. The first failure ends
        // the run and leaves the files already written in place.
        if (!bytes || !write_file(dir + key, *bytes)) {
            std::fprintf(stderr, "cannot extract %s\n", qPrintable(key));
            return 1;
        }
    }
    return 0;
}

int streams(const AssetTable& table, const QString& dir, std::span<const unsigned char> blob) {
    int n = 0;
    for (const AssetRecord* record : distinct_streams(table)) {
        // Copies the stored bytes without decoding them. The offsets count from the start of the
        // blob, so it must be the one the table was built over.
        const QByteArray bytes(reinterpret_cast<const char*>(blob.data() + record->offset),
                               static_cast<qsizetype>(record->compressed_size));
        // The number is padded to three digits, 000.br, 001.br and so on; from the thousandth
        // further stream the name simply grows to four.
        const QString path = dir + QStringLiteral("/%1.br").arg(n++, 3, 10, QLatin1Char('0'));
        if (!write_file(path, bytes)) return 1;
        // The path is a view with no promised terminator, so its length is passed along with it.
        std::printf("%s %zu %zu %.*s\n", qPrintable(path), record->compressed_size, record->size,
                    static_cast<int>(record->path.size()), record->path.data());
    }
    return 0;
}

int decode(const AssetTable& table, int rounds) {
    const auto records = distinct_streams(table);
    std::size_t sink = 0;
    for (int round = 0; round < rounds; ++round) {
        // The stream list is collected before the clock starts, so a round measures only the
        // reads, including the allocation of each output buffer.
        const auto start = std::chrono::steady_clock::now();
        for (const AssetRecord* record : records) {
            const auto bytes = table.read(*record);
            if (!bytes) return 1;
            sink += static_cast<std::size_t>(bytes->size());
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("%.6f\n", took.count());
    }
    // Summing the sizes gives the decoded data a use. It also makes a run that decoded nothing
    // fail: a ROUNDS that atoi reads as 0 prints no line and exits with 1.
    return sink > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto& data = merid::host::embedded_assets();
    // The constructor checks every record against the blob, so all four commands start from a
    // table whose offsets are in range.
    const AssetTable table(data);
    if (args.size() == 1 && args[0] == "sizes") return sizes(table);
    if (args.size() == 2 && args[0] == "extract")
        return extract(table, QString::fromStdString(args[1]));
    if (args.size() == 2 && args[0] == "streams") {
        return streams(table, QString::fromStdString(args[1]), data.blob);
    }
    if (args.size() == 2 && args[0] == "decode") return decode(table, std::atoi(args[1].c_str()));
    std::fputs("usage: merid-bench-asset-table sizes | extract DIR | streams DIR | decode ROUNDS\n",
               stderr);
    return 2;
}
