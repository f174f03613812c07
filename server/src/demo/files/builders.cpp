/*
 * Makes PDF, PNG, JPEG, TIFF, ZIP, DOCX, MSG and OLE files in memory and returns their bytes as
 * strings. PDFs run through new_pdf, the page helpers and saved; render_page turns a PDF page into
 * a picture, which the image functions encode and image_pdf can set on a page again. docx_of packs
 * its XML with zip_of, while msg_of and ole_of write compound files through put and memory_bytes.
 * Calls share no state, and the failures checked here surface as std::runtime_error.
 */
#include "demo/files/builders.hpp"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <hpdf.h>
#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>
#include <zip.h>

#include <memory>
#include <stdexcept>

namespace merid::server::demo::files {

namespace {

struct HpdfFree {
    void operator()(HPDF_Doc d) const { HPDF_Free(d); }
};
using Hpdf = std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, HpdfFree>;

// Does nothing, so a libharu failure shows up only in what a call returns; callers have to check
// the results that matter.
void on_error(HPDF_STATUS, HPDF_STATUS, void*) {}

Hpdf new_pdf() {
    Hpdf doc(HPDF_New(on_error, nullptr));
    if (!doc) throw std::runtime_error("libharu could not start a PDF");
    return doc;
}

// Saves into libharu's internal stream, then copies it out. HPDF_ReadFromStream sets size to the
// bytes it really delivered, and the string is cut to that. The caller still owns doc.
std::string saved(HPDF_Doc doc) {
    if (HPDF_SaveToStream(doc) != HPDF_OK) throw std::runtime_error("libharu could not save");
    std::string out(HPDF_GetStreamSize(doc), '\0');
    HPDF_UINT32 size = static_cast<HPDF_UINT32>(out.size());
    HPDF_ReadFromStream(doc, reinterpret_cast<HPDF_BYTE*>(out.data()), &size);
    out.resize(size);
    return out;
}

// Sizes are in points and y counts up from the bottom edge. On a page 792 high the first baseline
// is at 744 and the next at 716. Lines are neither wrapped nor carried to a new page, so 27 of
// them fit at that height.
void add_text_page(HPDF_Doc doc, const std::vector<std::string>& lines, double width,
                   double height) {
    HPDF_Page page = HPDF_AddPage(doc);
    HPDF_Page_SetWidth(page, static_cast<HPDF_REAL>(width));
    HPDF_Page_SetHeight(page, static_cast<HPDF_REAL>(height));
    HPDF_Font font = HPDF_GetFont(doc, "Helvetica", nullptr);
    HPDF_Page_BeginText(page);
    HPDF_Page_SetFontAndSize(page, font, 18);
    double y = height - 48;
    for (const auto& line : lines) {
        HPDF_Page_TextOut(page, 36, static_cast<HPDF_REAL>(y), line.c_str());
        y -= 28;
    }
    HPDF_Page_EndText(page);
}

void add_image_page(HPDF_Doc doc, const std::string& png, double width, double height) {
    HPDF_Page page = HPDF_AddPage(doc);
    HPDF_Page_SetWidth(page, static_cast<HPDF_REAL>(width));
    HPDF_Page_SetHeight(page, static_cast<HPDF_REAL>(height));
    HPDF_Image image = HPDF_LoadPngImageFromMem(doc, reinterpret_cast<const HPDF_BYTE*>(png.data()),
                                                static_cast<HPDF_UINT>(png.size()));
    if (!image) throw std::runtime_error("libharu could not load the PNG");
    // The picture is stretched over the whole page; its proportions survive only when the page has
    // the same ones.
    HPDF_Page_DrawImage(page, image, 0, 0, static_cast<HPDF_REAL>(width),
                        static_cast<HPDF_REAL>(height));
}

// Takes over a buffer leptonica allocated: it copies the bytes and releases the buffer with
// lept_free, so the caller must not touch data afterwards.
std::string leptonica_bytes(l_uint8* data, size_t size) {
    std::string out(reinterpret_cast<char*>(data), size);
    lept_free(data);
    return out;
}

}  // namespace

std::string text_pdf(const std::vector<std::string>& lines, double width, double height) {
    auto doc = new_pdf();
    add_text_page(doc.get(), lines, width, height);
    return saved(doc.get());
}

std::string image_pdf(const std::string& png, double width, double height,
                      const std::vector<std::string>& first_lines) {
    auto doc = new_pdf();
    HPDF_SetCompressionMode(doc.get(), HPDF_COMP_ALL);
    // The optional text page comes before the image, which makes a file whose first page has real
    // text and whose second is only a picture.
    if (!first_lines.empty()) add_text_page(doc.get(), first_lines, width, height);
    add_image_page(doc.get(), png, width, height);
    return saved(doc.get());
}

std::string image_pdf(const std::vector<std::string>& pngs, double width, double height) {
    auto doc = new_pdf();
    HPDF_SetCompressionMode(doc.get(), HPDF_COMP_ALL);
    for (const auto& png : pngs) add_image_page(doc.get(), png, width, height);
    return saved(doc.get());
}

std::string password_pdf(const std::vector<std::string>& lines, const std::string& password) {
    auto doc = new_pdf();
    add_text_page(doc.get(), lines, 612, 792);
    // The suffix keeps the owner password different from the one that opens the file, and
    // non-empty. The password has to be set before the encryption mode, which works on the
    // encryption settings it creates; 16 is the key length in bytes.
    const auto owner = password + "-owner";
    if (HPDF_SetPassword(doc.get(), owner.c_str(), password.c_str()) != HPDF_OK ||
        HPDF_SetEncryptionMode(doc.get(), HPDF_ENCRYPT_R3, 16) != HPDF_OK) {
        throw std::runtime_error("libharu could not encrypt the PDF");
    }
    return saved(doc.get());
}

// Renders one page, counted from 0, as an 8-bit gray picture. At 72 dpi one point becomes one
// pixel, so a Letter page at 144 dpi is 1224 by 1584 pixels.
PixPtr render_page(const std::string& pdf, int index, int dpi) {
    std::unique_ptr<poppler::document> doc(
        poppler::document::load_from_raw_data(pdf.data(), static_cast<int>(pdf.size())));
    if (!doc) throw std::runtime_error("poppler could not open the PDF");
    std::unique_ptr<poppler::page> page(doc->create_page(index));
    if (!page) throw std::runtime_error("the PDF has no such page");
    poppler::page_renderer r;
    r.set_image_format(poppler::image::format_gray8);
    r.set_render_hint(poppler::page_renderer::antialiasing, true);
    r.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    const auto img = r.render_page(page.get(), dpi, dpi);
    PixPtr pix(pixCreate(img.width(), img.height(), 8));
    const int wpl = pixGetWpl(pix.get());
    // Rows are found by each library's own stride, since either may pad a row. Leptonica packs
    // pixels into 32-bit words with the leftmost in the highest byte, so SET_DATA_BYTE places them
    // one by one; a plain memory copy would swap them within each word on a little-endian machine.
    for (int y = 0; y < img.height(); ++y) {
        const auto* row =
            reinterpret_cast<const unsigned char*>(img.const_data()) + y * img.bytes_per_row();
        l_uint32* line = pixGetData(pix.get()) + y * wpl;
        for (int x = 0; x < img.width(); ++x) SET_DATA_BYTE(line, x, row[x]);
    }
    // Records the dpi in the picture, so that an encoder can pass the physical size on.
    pixSetResolution(pix.get(), dpi, dpi);
    return pix;
}

std::string png_bytes(Pix* pix) {
    l_uint8* data = nullptr;
    size_t size = 0;
    if (pixWriteMemPng(&data, &size, pix, 0) != 0) throw std::runtime_error("PNG write failed");
    return leptonica_bytes(data, size);
}

std::string jpeg_bytes(Pix* pix, int quality) {
    l_uint8* data = nullptr;
    size_t size = 0;
    if (pixWriteMemJpeg(&data, &size, pix, quality, 0) != 0)
        throw std::runtime_error("JPEG write failed");
    return leptonica_bytes(data, size);
}

std::string multipage_tiff(const std::vector<Pix*>& frames) {
    pipeline::extract::PixaPtr pixa(pixaCreate(static_cast<l_int32>(frames.size())));
    // L_COPY gives the array its own copies, so the caller keeps ownership of the frames.
    for (Pix* f : frames) pixaAddPix(pixa.get(), f, L_COPY);
    l_uint8* data = nullptr;
    size_t size = 0;
    if (pixaWriteMemMultipageTiff(&data, &size, pixa.get()) != 0)
        throw std::runtime_error("TIFF write failed");
    return leptonica_bytes(data, size);
}

namespace {

struct ZipSourceFree {
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};

}  // namespace

// Packs the parts, keyed by entry name, into a ZIP. The map hands them over in name order, and the
// fixed entry time keeps the clock out of the result.
std::string zip_of(const std::map<std::string, std::string>& parts) {
    constexpr time_t kPartTime = 1704067200;  // 2024-01-01T00:00:00Z
    zip_error_t err;
    zip_error_init(&err);
    std::unique_ptr<zip_source_t, ZipSourceFree> sink(
        zip_source_buffer_create(nullptr, 0, 0, &err));
    if (!sink) throw std::runtime_error("zip_source_buffer_create failed");
    // There are now two references to the sink: one passes to the archive when it opens and is
    // dropped when it closes, the other stays with the unique_ptr for reading the result.
    zip_source_keep(sink.get());  // the archive's close must leave the written bytes readable
    zip_t* z = zip_open_from_source(sink.get(), ZIP_TRUNCATE, &err);
    zip_error_fini(&err);
    if (!z) {
        zip_source_free(sink.get());  // the reference the archive would have held
        throw std::runtime_error("zip_open_from_source failed");
    }
    for (const auto& [name, bytes] : parts) {
        // The final 0 means libzip neither frees nor copies the bytes. It reads them during
        // zip_close, so parts must stay unchanged until then.
        zip_source_t* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
        const auto index = src ? zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            // zip_file_add takes over the source only on success; after a failure it still has to
            // be freed here.
            if (src) zip_source_free(src);
            zip_discard(z);
            throw std::runtime_error("zip_file_add failed");
        }
        zip_file_set_mtime(z, static_cast<zip_uint64_t>(index), kPartTime, 0);
    }
    if (zip_close(z) != 0) {
        // A failed zip_close leaves the archive open, so it is discarded to release it and its
        // reference to the sink.
        zip_discard(z);
        throw std::runtime_error("zip_close failed");
    }
    if (zip_source_open(sink.get()) != 0) throw std::runtime_error("zip_source_open failed");
    std::string out;
    char buf[64 * 1024];
    for (;;) {
        const auto n = zip_source_read(sink.get(), buf, sizeof buf);
        if (n < 0) {
            zip_source_close(sink.get());
            throw std::runtime_error("zip_source_read failed");
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    zip_source_close(sink.get());
    return out;
}

namespace {

// Works in one pass, so the ampersands it adds are not escaped again. Bytes of multi-byte UTF-8
// characters match none of the cases and pass through unchanged.
std::string xml_escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

// Writes the three parts of a minimal Word file: the content types, the relationship that names
// the main document, and the document itself. An empty string becomes an empty paragraph, and the
// space attribute keeps leading and trailing blanks in the others.
std::string docx_of(const std::vector<std::string>& paragraphs) {
    std::string body;
    for (const auto& p : paragraphs) {
        body += p.empty() ? std::string("<w:p/>")
                          : R"(<w:p><w:r><w:t xml:space="preserve">)" + xml_escaped(p) +
                                "</w:t></w:r></w:p>";
    }
    const std::string main = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
    return zip_of({
        {"[Content_Types].xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
         R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
         R"(<Default Extension="xml" ContentType="application/xml"/>)"
         R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
         "</Types>"},
        {"_rels/.rels",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
         "</Relationships>"},
        {"word/document.xml", R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                              R"(<w:document xmlns:w=")" +
                                  main + R"("><w:body>)" + body +
                                  "<w:sectPr/></w:body></w:document>"},
    });
}

namespace {

// Puts a zero byte after each character, so "A" becomes 41 00. This holds for ASCII alone; a
// multi-byte UTF-8 character would come out as several wrong ones.
std::string utf16le(const std::string& ascii) {
    std::string out;
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// Adds a stream to a storage; FALSE asks for a stream where TRUE would make a storage. The stream
// is closed before its reference is dropped, and dir stays open for more children.
void put(GsfOutfile* dir, const std::string& name, const std::string& bytes) {
    GsfOutput* out = gsf_outfile_new_child(dir, name.c_str(), FALSE);
    gsf_output_write(out, bytes.size(), reinterpret_cast<const guint8*>(bytes.data()));
    gsf_output_close(out);
    g_object_unref(out);
}

// Lowest byte first: le(0x0039, 2) gives 39 00.
std::string le(std::uint64_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

// Copies the sink's contents and drops the caller's reference to it. The compound file must be
// closed beforehand, because its directory and allocation tables are completed on closing.
std::string memory_bytes(GsfOutput* sink) {
    const auto* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink));
    std::string out(reinterpret_cast<const char*>(data),
                    static_cast<std::size_t>(gsf_output_size(sink)));
    g_object_unref(sink);
    return out;
}

}  // namespace

// Writes one message as a compound file. Streams whose names end in 001F hold UTF-16 text, hence
// utf16le; the one ending in 0102 holds raw bytes.
std::string msg_of(const MsgFile& m) {
    GsfOutput* sink = gsf_output_memory_new();
    GsfOutfile* msg = gsf_outfile_msole_new(sink);
    put(msg, "__substg1.0_0C1A001F", utf16le(m.from_name));
    put(msg, "__substg1.0_5D01001F", utf16le(m.from_address));
    put(msg, "__substg1.0_0E04001F", utf16le(m.to));
    put(msg, "__substg1.0_0037001F", utf16le(m.subject));
    put(msg, "__substg1.0_1000001F", utf16le(m.body));
    std::string props(32, '\0');
    // After the 32-byte header comes one 16-byte entry: type, property id, flags, and the sent
    // time as its 8-byte value. The stream is thus 48 bytes long.
    props += le(0x0040, 2) + le(0x0039, 2) + le(6, 4) + le(m.sent_filetime, 8);
    put(msg, "__properties_version1.0", props);
    // An attachment without bytes is left out, even if it has a name.
    if (!m.attachment_bytes.empty()) {
        GsfOutput* att = gsf_outfile_new_child(msg, "__attach_version1.0_#00000000", TRUE);
        put(GSF_OUTFILE(att), "__substg1.0_3707001F", utf16le(m.attachment_name));
        put(GSF_OUTFILE(att), "__substg1.0_37010102", m.attachment_bytes);
        gsf_output_close(att);
        g_object_unref(att);
    }
    gsf_output_close(GSF_OUTPUT(msg));
    g_object_unref(msg);
    return memory_bytes(sink);
}

std::string ole_of(const std::map<std::string, std::string>& streams) {
    GsfOutput* sink = gsf_output_memory_new();
    GsfOutfile* root = gsf_outfile_msole_new(sink);
    // Storages already made, by full path, so streams under the same folder share one.
    std::map<std::string, GsfOutfile*> storages;
    for (const auto& [path, bytes] : streams) {
        GsfOutfile* dir = root;
        std::size_t start = 0;
        // For "A/B/c" the loop makes or finds "A", then "B" under the key "A/B"; the rest, "c", is
        // the stream's name.
        for (auto slash = path.find('/'); slash != std::string::npos;
             start = slash + 1, slash = path.find('/', start)) {
            const auto key = path.substr(0, slash);
            auto& storage = storages[key];
            if (!storage) {
                storage = GSF_OUTFILE(
                    gsf_outfile_new_child(dir, path.substr(start, slash - start).c_str(), TRUE));
            }
            dir = storage;
        }
        put(dir, path.substr(start), bytes);
    }
    // A path sorts before anything beneath it, so going backwards closes "A/B" before "A".
    // Children must be closed before the storage that holds them.
    for (auto it = storages.rbegin(); it != storages.rend(); ++it) {
        gsf_output_close(GSF_OUTPUT(it->second));
        g_object_unref(it->second);
    }
    gsf_output_close(GSF_OUTPUT(root));
    g_object_unref(root);
    return memory_bytes(sink);
}

// Counts 100-nanosecond ticks from 1601, so Unix time 0 gives 116444736000000000. A time before
// 1601 would wrap to a huge value.
std::uint64_t filetime_of(std::int64_t unix_seconds) {
    constexpr std::int64_t kFrom1601 = 11644473600;  // seconds from 1601-01-01 to 1970-01-01
    return static_cast<std::uint64_t>(unix_seconds + kFrom1601) * 10000000ULL;
}

}  // namespace merid::server::demo::files
