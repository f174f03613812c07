/*
 * Builds small byte strings that imitate real file headers and checks which format the detector
 * reports for them. Two helpers assemble compound-file samples, so a case differs from its
 * neighbours only in the stream name it carries. The same detection is then run on a file on disk,
 * and the mapping between formats and MIME types is checked in both directions.
 */
#include "pipeline/extract/format.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using merid::server::pipeline::extract::detect_format;
using merid::server::pipeline::extract::detect_format_of_file;
using merid::server::pipeline::extract::Format;
using merid::server::pipeline::extract::format_of_mime_type;
using merid::server::pipeline::extract::mime_type_of;

// The stream name starts at byte 4008, after the 8-byte signature and 4000 zeros, so a check of
// the signature alone cannot tell these samples apart.
std::string ole_with_stream(std::string_view utf16_name) {
    std::string b("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    b.append(4000, '\0');
    b.append(utf16_name);
    b.append(100, '\0');
    return b;
}

// Works for ASCII only, as each character becomes its byte and a zero, low byte first: "Do" gives
// 44 00 6F 00.
std::string utf16(std::string_view ascii) {
    std::string out;
    for (char c : ascii) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

TEST(Format, TheBytesDecideNeverTheName) {
    const std::string zip_head("PK\x03\x04", 4);
    struct Case {
        const char* what;
        std::string bytes;
        Format expected;
    };
    // Samples with embedded zeros pass an explicit length, since the plain constructor would stop
    // at the first one. In the last row C3 opens a two-byte sequence, but "(" cannot continue it.
    const Case cases[] = {
        {"empty", "", Format::Empty},
        {"pdf", "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n1 0 obj", Format::Pdf},
        {"pdf after a preamble", std::string(300, ' ') + "%PDF-1.4\n", Format::Pdf},
        {"png", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), Format::Png},
        {"jpeg", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF", 10), Format::Jpeg},
        {"tiff little-endian", std::string("II*\0\x08\0\0\0", 8), Format::Tiff},
        {"tiff big-endian", std::string("MM\0*\0\0\0\x08", 8), Format::Tiff},
        {"docx", zip_head + std::string(26, '\0') + "[Content_Types].xml....word/document.xml",
         Format::Docx},
        {"other zip", zip_head + std::string(26, '\0') + "xl/workbook.xml", Format::Unknown},
        {"msg", ole_with_stream(utf16("__substg1.0_0037001F")), Format::Msg},
        {"doc", ole_with_stream(utf16("WordDocument")), Format::Doc},
        {"other ole", ole_with_stream(utf16("Workbook")), Format::Unknown},
        {"utf-8 text", "Dear counsel,\r\nPlease find the C-2 report attached — thank you.\n",
         Format::Text},
        {"binary", std::string("\x01\x02\x03\x00garbage", 11), Format::Unknown},
        {"bad utf-8", "caf\xC3(", Format::Unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(detect_format(c.bytes), c.expected) << c.what;
}

TEST(Format, AFileIsScannedPastItsHeadForContainerNames) {
    const auto path = std::filesystem::temp_directory_path() / "merid-format-test.msg";
    {
        // The inner scope closes the stream, so the whole file is written before it is examined.
        std::ofstream out(path, std::ios::binary);
        std::string b("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        b.append(3 * (1 << 20) + 7, '\0');  // the directory sits past the first read
        b.append(utf16("__substg1.0_1000001F"));
        out << b;
    }
    EXPECT_EQ(detect_format_of_file(path), Format::Msg);
    std::filesystem::remove(path);
    EXPECT_EQ(detect_format_of_file(path), Format::Unknown);
}

TEST(Format, MimeTypesRoundTrip) {
    for (auto f : {Format::Pdf, Format::Png, Format::Jpeg, Format::Tiff, Format::Docx, Format::Doc,
                   Format::Msg, Format::Text})
        EXPECT_EQ(format_of_mime_type(mime_type_of(f)), f);
    EXPECT_EQ(format_of_mime_type("application/zip"), Format::Unknown);
    EXPECT_EQ(mime_type_of(Format::Unknown), "");
}

}  // namespace
