// merid-asset-gen: turns the interface build folder into the host's embedded asset table.
//
//   merid-asset-gen --dist DIR --output FILE.cpp [--api-origin URL] [--font-origin URL]...
//                   [--require-entry]
//
// The entry document receives the content-security policy before it is stored. With
// --require-entry a missing DIR/index.html is an error (release builds); without it the table
// may be empty.

#include <QFile>
#include <QSaveFile>
#include <cstdio>
#include <exception>
#include <string>

#include "asset_generator.hpp"
#include "content_policy.hpp"

namespace {

using namespace merid::host::tools;

// Filled by parse: dist and output must end up non-empty, while the policy origins and
// require_entry may keep their defaults.
struct Arguments {
    QString dist;
    QString output;
    PolicySettings policy;
    bool require_entry = false;
};

// A repeated --dist, --output or --api-origin keeps its last value, while each --font-origin adds
// to the list.
Arguments parse(int argc, char** argv) {
    Arguments args;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // Moves the loop's own index, so the loop resumes after the value: for `--dist web
        // --output a.cpp`, i goes from 1 to 2 here and the loop takes it to 3. Whatever follows is
        // taken as the value, even text that starts with dashes.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::runtime_error(flag + " needs a value");
            return argv[++i];
        };
        if (flag == "--dist")
            args.dist = QString::fromStdString(value());
        else if (flag == "--output")
            args.output = QString::fromStdString(value());
        else if (flag == "--api-origin")
            args.policy.api_origin = value();
        else if (flag == "--font-origin")
            args.policy.font_origins.push_back(value());
        else if (flag == "--require-entry")
            args.require_entry = true;
        else
            throw std::runtime_error("unknown argument " + flag);
    }
    // An empty value counts the same as a missing flag.
    if (args.dist.isEmpty() || args.output.isEmpty()) {
        throw std::runtime_error("usage: merid-asset-gen --dist DIR --output FILE.cpp");
    }
    return args;
}

// Leaves an identical file untouched, so its timestamp does not change and builds that depend on
// it need not recompile. QSaveFile replaces the target only on commit, so a failed write keeps the
// previous file.
void write_if_changed(const QString& path, const std::string& text) {
    const QByteArray bytes = QByteArray::fromStdString(text);
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes) return;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const Arguments args = parse(argc, argv);
        if (args.require_entry && !QFile::exists(args.dist + QStringLiteral("/index.html"))) {
            throw std::runtime_error(args.dist.toStdString() +
                                     "/index.html is missing: build the interface first "
                                     "(./merid build) before building merid-desktop");
        }
        std::vector<SourceFile> files;
        // A missing folder leaves the list empty, and an output file is still produced from it.
        if (QFile::exists(args.dist)) files = collect_files(args.dist);
        // Has to run before build_table, so that the table is built from the entry document with
        // its policy in place. The policy is worked out from the inline content of the bytes as
        // they were collected.
        for (SourceFile& file : files) {
            if (file.key != "/index.html") continue;
            const std::string policy =
                content_security_policy(find_inline_content(file.bytes), args.policy);
            file.bytes = with_policy(file.bytes, policy);
        }
        const TableModel model = build_table(files);
        write_if_changed(args.output, emit_source(model));
        std::size_t total = 0;
        for (const TableRecord& record : model.records) total += record.size;
        std::printf("merid-asset-gen: %zu files, %zu bytes stored as %lld\n", model.records.size(),
                    total, static_cast<long long>(model.blob.size()));
        return 0;
    } catch (const std::exception& e) {
        // Errors from parsing, reading or writing all end here as one line and exit status 1,
        // which stops a build step.
        std::fprintf(stderr, "merid-asset-gen: error: %s\n", e.what());
        return 1;
    }
}
