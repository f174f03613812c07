#include "unit/extract_fixtures.hpp"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <hpdf.h>
#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace merid::test {

namespace ex = server::pipeline::extract;

namespace {

struct HpdfFree {
    void operator()(HPDF_Doc d) const { HPDF_Free(d); }
};
using Hpdf = std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, HpdfFree>;

void on_error(HPDF_STATUS, HPDF_STATUS, void*) {}

std::string saved(HPDF_Doc doc) {
    HPDF_SaveToStream(doc);
    std::string out(HPDF_GetStreamSize(doc), '\0');
    HPDF_UINT32 size = static_cast<HPDF_UINT32>(out.size());
    HPDF_ReadFromStream(doc, reinterpret_cast<HPDF_BYTE*>(out.data()), &size);
    out.resize(size);
    return out;
}

}  // namespace

namespace {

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

}  // namespace

std::string text_pdf(const std::vector<std::string>& lines, double width, double height) {
    Hpdf doc(HPDF_New(on_error, nullptr));
    add_text_page(doc.get(), lines, width, height);
    return saved(doc.get());
}

std::string image_pdf(const std::string& png, double width, double height,
                      const std::vector<std::string>& first_lines) {
    Hpdf doc(HPDF_New(on_error, nullptr));
    HPDF_SetCompressionMode(doc.get(), HPDF_COMP_ALL);
    if (!first_lines.empty()) add_text_page(doc.get(), first_lines, width, height);
    HPDF_Page page = HPDF_AddPage(doc.get());
    HPDF_Page_SetWidth(page, static_cast<HPDF_REAL>(width));
    HPDF_Page_SetHeight(page, static_cast<HPDF_REAL>(height));
    HPDF_Image image =
        HPDF_LoadPngImageFromMem(doc.get(), reinterpret_cast<const HPDF_BYTE*>(png.data()),
                                 static_cast<HPDF_UINT>(png.size()));
    if (!image) throw std::runtime_error("libharu could not load the PNG");
    HPDF_Page_DrawImage(page, image, 0, 0, static_cast<HPDF_REAL>(width),
                        static_cast<HPDF_REAL>(height));
    return saved(doc.get());
}

ex::PixPtr render_first_page(const std::string& pdf, int dpi) {
    std::unique_ptr<poppler::document> doc(
        poppler::document::load_from_raw_data(pdf.data(), static_cast<int>(pdf.size())));
    if (!doc) throw std::runtime_error("poppler could not open the fixture PDF");
    std::unique_ptr<poppler::page> page(doc->create_page(0));
    poppler::page_renderer r;
    r.set_image_format(poppler::image::format_gray8);
    r.set_render_hint(poppler::page_renderer::antialiasing, true);
    r.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    const auto img = r.render_page(page.get(), dpi, dpi);
    ex::PixPtr pix(pixCreate(img.width(), img.height(), 8));
    const int wpl = pixGetWpl(pix.get());
    for (int y = 0; y < img.height(); ++y) {
        const auto* row =
            reinterpret_cast<const unsigned char*>(img.const_data()) + y * img.bytes_per_row();
        l_uint32* line = pixGetData(pix.get()) + y * wpl;
        for (int x = 0; x < img.width(); ++x) SET_DATA_BYTE(line, x, row[x]);
    }
    pixSetResolution(pix.get(), dpi, dpi);
    return pix;
}

std::string png_bytes(Pix* pix) {
    l_uint8* data = nullptr;
    size_t size = 0;
    if (pixWriteMemPng(&data, &size, pix, 0) != 0) throw std::runtime_error("PNG write failed");
    std::string out(reinterpret_cast<char*>(data), size);
    lept_free(data);
    return out;
}

std::string multipage_tiff(const std::vector<Pix*>& frames) {
    ex::PixaPtr pixa(pixaCreate(static_cast<l_int32>(frames.size())));
    for (Pix* f : frames) pixaAddPix(pixa.get(), f, L_COPY);
    l_uint8* data = nullptr;
    size_t size = 0;
    if (pixaWriteMemMultipageTiff(&data, &size, pixa.get()) != 0)
        throw std::runtime_error("TIFF write failed");
    std::string out(reinterpret_cast<char*>(data), size);
    lept_free(data);
    return out;
}

std::string zip_of(const std::map<std::string, std::string>& parts) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("merid-zip-" + std::to_string(::getpid()) + ".zip");
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) throw std::runtime_error("zip_open failed");
    for (const auto& [name, bytes] : parts) {
        zip_source_t* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
        zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE);
    }
    if (zip_close(z) != 0) throw std::runtime_error("zip_close failed");
    std::ifstream in(path, std::ios::binary);
    std::string out{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove(path);
    return out;
}

namespace {

std::string utf16le(const std::string& ascii) {
    std::string out;
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

void put(GsfOutfile* dir, const std::string& name, const std::string& bytes) {
    GsfOutput* out = gsf_outfile_new_child(dir, name.c_str(), FALSE);
    gsf_output_write(out, bytes.size(), reinterpret_cast<const guint8*>(bytes.data()));
    gsf_output_close(out);
    g_object_unref(out);
}

std::string le(std::uint64_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

}  // namespace

std::string msg_of(const MsgFixture& m) {
    GsfOutput* sink = gsf_output_memory_new();
    GsfOutfile* msg = gsf_outfile_msole_new(sink);
    put(msg, "__substg1.0_0C1A001F", utf16le(m.from_name));
    put(msg, "__substg1.0_5D01001F", utf16le(m.from_address));
    put(msg, "__substg1.0_0E04001F", utf16le(m.to));
    put(msg, "__substg1.0_0037001F", utf16le(m.subject));
    put(msg, "__substg1.0_1000001F", utf16le(m.body));
    std::string props(32, '\0');
    props += le(0x0040, 2) + le(0x0039, 2) + le(6, 4) + le(m.sent_filetime, 8);
    put(msg, "__properties_version1.0", props);
    if (!m.attachment_bytes.empty()) {
        GsfOutput* att = gsf_outfile_new_child(msg, "__attach_version1.0_#00000000", TRUE);
        put(GSF_OUTFILE(att), "__substg1.0_3707001F", utf16le(m.attachment_name));
        put(GSF_OUTFILE(att), "__substg1.0_37010102", m.attachment_bytes);
        gsf_output_close(att);
        g_object_unref(att);
    }
    gsf_output_close(GSF_OUTPUT(msg));
    g_object_unref(msg);
    const auto* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink));
    std::string out(reinterpret_cast<const char*>(data),
                    static_cast<std::size_t>(gsf_output_size(sink)));
    g_object_unref(sink);
    return out;
}

std::string ole_of(const std::map<std::string, std::string>& streams) {
    GsfOutput* sink = gsf_output_memory_new();
    GsfOutfile* root = gsf_outfile_msole_new(sink);
    std::map<std::string, GsfOutfile*> storages;
    for (const auto& [path, bytes] : streams) {
        GsfOutfile* dir = root;
        std::size_t start = 0;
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
    for (auto it = storages.rbegin(); it != storages.rend(); ++it) {
        gsf_output_close(GSF_OUTPUT(it->second));
        g_object_unref(it->second);
    }
    gsf_output_close(GSF_OUTPUT(root));
    g_object_unref(root);
    const auto* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink));
    std::string out(reinterpret_cast<const char*>(data),
                    static_cast<std::size_t>(gsf_output_size(sink)));
    g_object_unref(sink);
    return out;
}

std::string collapsed(const std::string& s) {
    std::string out;
    for (char c : s) {
        const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f';
        if (space) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace merid::test

// Rendering text in the standard PDF fonts makes poppler load fontconfig's configuration, which
// it keeps for the life of the process (fontconfig is never finalised): not a leak of this code.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
