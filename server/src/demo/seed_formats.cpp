/*
 * Produces extra demo documents in varied formats from the case data: scans, photographs, a fax,
 * an e-mail, letters, and PDFs that are locked, cut short or damaged. The entry point at the end
 * picks cases by their place within a firm and calls the helpers above it, which return finished
 * file bytes as strings. Nothing is stored here; the caller gets a list that ties each file to a
 * position in its case vector. Nearly all dates are counted from the day of loss, so file names,
 * document dates and contents agree. Pictures are Leptonica images held in owning pointers and
 * lent to the encoders as raw ones.
 */
#include "demo/seed_formats.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>

#include "demo/content/civil_date.hpp"
#include "demo/files/builders.hpp"

namespace merid::server::demo {

namespace {

using content::CaseSpec;
using content::CivilDate;
using files::PixPtr;

// Pixels per inch for the scanned pages. A page of 612 by 792 points is 8.5 by 11 inches, which
// comes to 1700 by 2200 pixels.
constexpr int kScanDpi = 200;

// Returns the text before the first space with its letters unchanged. Without a space, find gives
// npos and substr returns the whole string.
std::string upper_first_word(const std::string& s) {
    const auto space = s.find(' ');
    return s.substr(0, space);
}

// "gc.example" style mail domain of a company name.
std::string domain_of(const std::string& company) {
    std::string out;
    for (char ch : upper_first_word(company)) {
        // The character functions are undefined for negative values, which a plain char can hold,
        // hence the casts. Punctuation is dropped, so "A.B.C. Builders" yields abc.
        if (std::isalnum(static_cast<unsigned char>(ch)))
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    // A first word with no letters or digits, such as "&", would leave the domain without a start,
    // so "site" stands in for it.
    return (out.empty() ? std::string("site") : out) + "-construction.example";
}

// Turns 2024-03-05 into 20240305 for use in file names.
std::string compact_date(const std::string& iso) {
    std::string out = iso;
    std::erase(out, '-');
    return out;
}

CivilDate loss_day(const CaseSpec& c) {
    return CivilDate::parse(c.incident.loss_date);
}

// The business day `days` after the loss.
CivilDate after_loss(const CaseSpec& c, int days) {
    return content::next_business_day(loss_day(c).plus_days(days));
}

// Shortens text to at most width bytes, the closing full stop included: "Scaffolding" at width 5
// becomes "Scaf.". The width must be at least 1, because 0 would wrap around in the subtraction
// and keep the whole text.
std::string first_line(const std::string& s, std::size_t width) {
    return s.size() <= width ? s : s.substr(0, width - 1) + ".";
}

// The case's tender letter when it has one, else its first document.
const content::DocumentSpec& letter_to_sign(const CaseSpec& c) {
    // Needs a case with at least one document, which nth_of_firm guarantees for the cases it
    // picks. The returned reference points into the case, so it lives no longer than the case
    // does.
    const auto* spec = &c.documents.front();
    for (const auto& d : c.documents) {
        if (d.document_type == "tender_letter") {
            spec = &d;
            break;
        }
    }
    return *spec;
}

// The signature page (the last) of the document, as scanned.
PixPtr signature_page(const CaseSpec& c, const content::DocumentSpec& d) {
    // The whole document is rendered to find its last page; pages count from 0, hence the minus
    // one.
    const auto pdf = content::render_document(c, d);
    return files::render_page(pdf.bytes, pdf.page_count - 1, kScanDpi);
}

// Pixels darker than 160 turn black and the rest white, so grey 150 becomes ink and grey 170
// paper. The input must be a greyscale image; it is only borrowed, and the result is a new image
// the caller owns.
PixPtr binarised(Pix* gray) {
    return PixPtr(pixThresholdToBinary(gray, 160));
}

// A colour picture of a job site with no writing in it: sky, a facade with windows, a safety
// fence and the ground, with a little sensor grain.
PixPtr site_photo(int variant) {
    constexpr int w = 960, h = 720;
    PixPtr pix(pixCreate(w, h, 32));
    // Leptonica measures rows in 32-bit words. At 32 bits a pixel one word is one pixel, which is
    // why line[x] below addresses a pixel directly.
    const int wpl = pixGetWpl(pix.get());
    // The start value is fixed for each variant, so the same picture comes out on every run. It
    // must not be zero, because the shift and xor steps below would then yield zero for ever.
    std::uint32_t grain = 2463534242U + static_cast<std::uint32_t>(variant) * 7919U;
    // Variant 0 puts the facade at columns 80 to 579, and any other at 360 to 859; both fit the
    // width of 960.
    const int facade_left = variant == 0 ? 80 : 360, facade_right = facade_left + 500;
    const int horizon = 330 + variant * 40;
    for (int y = 0; y < h; ++y) {
        l_uint32* line = pixGetData(pix.get()) + y * wpl;
        for (int x = 0; x < w; ++x) {
            int r, g, b;
            if (y < horizon) {
                // Percentage of the way down the sky. Red, green and blue run from 140, 180, 228
                // at the top to 219, 229, 219 just above the horizon, a paler haze.
                const int t = y * 100 / horizon;
                r = 140 + t * 8 / 10, g = 180 + t / 2, b = 228 - t / 10;
            } else {
                // The same scale restarts at the horizon, and the ground darkens towards the
                // bottom edge.
                const int t = (y - horizon) * 100 / (h - horizon);
                r = 128 - t / 3, g = 116 - t / 3, b = 98 - t / 4;
            }
            // The facade is painted over both sky and ground and reaches 90 rows below the
            // horizon, so the building stands on the ground.
            const bool facade =
                x >= facade_left && x < facade_right && y >= 140 && y < horizon + 90;
            if (facade) {
                // Runs from 0 at the left edge to 29 at the right, which darkens the wall
                // gradually across its width.
                const int shade = (x - facade_left) * 30 / (facade_right - facade_left);
                r = 156 - shade, g = 86 - shade / 2, b = 64 - shade / 3;
                // Position inside a repeating cell of 100 by 90 pixels. The limits below leave a
                // pane of 51 by 51 with wall around it, five across; the first pane of variant 0
                // covers columns 105 to 155 and rows 159 to 209.
                const int wx = (x - facade_left) % 100, wy = (y - 140) % 90;
                if (wx > 24 && wx < 76 && wy > 18 && wy < 70 && y < horizon + 40) {
                    r = 70 + wy / 2, g = 84 + wy / 2, b = 104 + wy / 2;  // glass with a sky sheen
                }
            }
            // Orange safety fence in front of the facade.
            if (y >= horizon + 110 && y < horizon + 150) {
                // The green part varies by 0 to 12 in a pattern that repeats every 37 columns,
                // giving the fence faint upright stripes.
                r = 232, g = 118 + (x % 37) / 3, b = 36;
            }
            // One xorshift step for each pixel. The state carries over from pixel to pixel, so
            // changing the loop order changes the grain.
            grain ^= grain << 13;
            grain ^= grain >> 17;
            grain ^= grain << 5;
            // Between -6 and 6. The same amount is added to all three colours, so the grain
            // changes brightness and hardly the hue.
            const int n = static_cast<int>(grain % 13) - 6;
            // Each colour must fit in a byte. The present palette stays between 30 and 238 with
            // grain added, so the clamp matters only if the colours change.
            auto clamp = [](int v) { return std::clamp(v, 0, 255); };
            composeRGBPixel(clamp(r + n), clamp(g + n), clamp(b + n), &line[x]);
        }
    }
    pixSetResolution(pix.get(), 72, 72);
    return pix;
}

// A fax page whose writing was lost in transmission: blurred bands of ink, no legible word.
std::string illegible_fax(const CaseSpec& c) {
    // A half-height page, 612 by 396 points, the same size the C-2F fax uses.
    const auto faint =
        files::text_pdf({"FAX TRANSMITTAL", c.incident.general_contractor,
                         "Re: " + c.claimant.full_name(), "Pages: 1 of 3", c.incident.site_address},
                        612, 396);
    // Rendered far too coarse to read, then blown back up to page size.
    const auto coarse = files::render_page(faint, 0, 14);
    // At 14 dots per inch the page is about 119 by 77 pixels, and the factor of roughly 14.29
    // brings it back to 1700 by 1100. The divisor is a float because integer division would give
    // 14 and a smaller page.
    PixPtr blown(pixScale(coarse.get(), kScanDpi / 14.0F, kScanDpi / 14.0F));
    PixPtr marks = binarised(blown.get());
    pixSetResolution(marks.get(), kScanDpi, kScanDpi);
    // Only the picture is handed on, so the typed text of the first PDF does not travel with it.
    return files::image_pdf(files::png_bytes(marks.get()), 612, 396);
}

// Gives the lines of page 1, and those of page 2 for any other number. The employer field takes
// c.employer first and falls back to plaintiff_employer, the reverse of employer_of. Long values
// are shortened so that each stays on one line of the form.
std::vector<std::string> c2f_page(const CaseSpec& c, int page) {
    const auto loss = loss_day(c);
    if (page == 1) {
        return {
            "C-2F EMPLOYER'S FIRST REPORT OF",
            "WORK-RELATED INJURY/ILLNESS",
            "NYS Workers' Compensation Board",
            "",
            "Employee: " + c.claimant.full_name(),
            "Job title: " + c.claimant.trade,
            "Employer: " + first_line(c.employer.empty() ? c.plaintiff_employer : c.employer, 40),
            "Date of injury: " + loss.slashed(),
            "Time: " + c.incident.time_of_day,
            "Site: " + first_line(c.incident.site_address, 44),
            "Carrier: " + first_line(c.coverage.sub_carrier, 42),
        };
    }
    // The preparation date at the foot is after_loss of 2 days, the same call that dates the
    // document in format_documents; change the two together.
    return {
        "C-2F page 2 of 2",
        "",
        "What was the employee doing?",
        first_line(c.incident.task, 52),
        "",
        "How did the injury occur?",
        "Fell while " + first_line(c.incident.equipment_phrase, 40),
        "",
        "Witness: " + c.incident.witness,
        "Report prepared by site safety",
        "Date prepared: " + after_loss(c, 2).slashed(),
    };
}

std::string c2f_fax(const CaseSpec& c) {
    std::vector<PixPtr> frames;
    for (int page = 1; page <= 2; ++page) {
        const auto pdf = files::text_pdf(c2f_page(c, page), 612, 396);
        // The rendered page is a temporary that lives until the end of this statement, long enough
        // for binarised to read it through the raw pointer.
        frames.push_back(binarised(files::render_page(pdf, 0, kScanDpi).get()));
        pixSetResolution(frames.back().get(), kScanDpi, kScanDpi);
    }
    // The frames are lent as raw pointers and stay owned by the vector, which must outlive this
    // call. Their order is the page order of the fax.
    return files::multipage_tiff({frames[0].get(), frames[1].get()});
}

// Chosen by position modulo four, so case 5 gets the second name. The same position always gives
// the same name.
std::string safety_manager(std::size_t case_pos) {
    static const char* kNames[] = {"Kevin Mulcahy", "Rosa Delgado", "Tomasz Brennan",
                                   "Angela Whitaker"};
    return kNames[case_pos % 4];
}

// Lowercases the name and turns each space into a dot, so "Site Manager" becomes site.manager,
// then adds the domain made from the company's first word.
std::string email_of(const std::string& name, const std::string& company) {
    std::string local;
    for (char ch : name) {
        if (ch == ' ') {
            local += '.';
        } else {
            local += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        }
    }
    return local + "@" + domain_of(company);
}

// The manager's name is looked up once and used for the sender, the signature and the attached
// report, so the three agree.
std::string incident_email(const CaseSpec& c, std::size_t case_pos) {
    const auto manager = safety_manager(case_pos);
    const auto loss = loss_day(c);
    files::MsgFile m;
    m.from_name = manager;
    m.from_address = email_of(manager, c.incident.general_contractor);
    m.to = c.handling_attorney;
    // Shortens the address to its street part. In "120 West Street, New York" the first word is
    // 120, and the second piece starts at 4 and runs 15 - 3 - 1 = 11 characters, "West Street".
    // Without a comma the rest of the address is taken.
    m.subject = "Incident at " + upper_first_word(c.incident.site_address) + " " +
                c.incident.site_address.substr(
                    c.incident.site_address.find(' ') + 1,
                    c.incident.site_address.find(',') - c.incident.site_address.find(' ') - 1) +
                " on " + loss.slashed();
    m.body =
        "Good morning,\n\nAttached is my site safety incident report for the accident "
        "involving " +
        c.claimant.full_name() + " (" + c.claimant.trade + ") on " + loss.long_form() +
        " at about " + c.incident.time_of_day + ". " + c.incident.site_superintendent +
        " was the superintendent on site and " + c.incident.witness +
        " saw it happen. Photos were taken before anything was moved.\n\nLet me know if "
        "you need the sign-in sheets or the toolbox talk records for that week.\n\n" +
        manager + "\nSite Safety Manager\n" + c.incident.general_contractor;
    const auto sent = after_loss(c, 1);
    // Seconds since the epoch for 13:14 UTC on that day. In New York that is 9:14 or 8:14
    // depending on the season, which suits the morning greeting.
    m.sent_filetime = files::filetime_of(sent.days_since_epoch() * 86400 + 13 * 3600 + 14 * 60);
    // Named for the day of the accident, while the message itself is dated by after_loss a day
    // later.
    m.attachment_name = "Site Safety Incident Report " + compact_date(loss.iso()) + ".pdf";
    m.attachment_bytes = files::text_pdf(
        {
            "SITE SAFETY INCIDENT REPORT",
            first_line(c.incident.general_contractor, 44),
            "Date of incident: " + loss.slashed() + " " + c.incident.time_of_day,
            "Location: " + first_line(c.incident.site_address, 40),
            "Injured worker: " + c.claimant.full_name(),
            "Trade: " + c.claimant.trade,
            "Equipment: " + first_line(c.incident.equipment, 40),
            "Harness provided: " + std::string(c.incident.harness_provided ? "yes" : "no"),
            "Witness: " + c.incident.witness,
            "Superintendent: " + c.incident.site_superintendent,
            "Weather: " + first_line(c.incident.weather, 44),
            "Prepared by: " + manager + ", Site Safety Manager",
        },
        612, 792);
    return files::msg_of(m);
}

// A case not yet in suit has no index number, so the line then ends after the caption.
std::string caption_line(const CaseSpec& c) {
    return "Re: " + c.case_caption +
           (c.nyscef_index_number.empty() ? std::string() : ", Index No. " + c.nyscef_index_number);
}

// The date is passed in rather than worked out here, so the letter shows the same day as its file
// name and document date.
std::string counsel_letter(const CaseSpec& c, const CivilDate& date) {
    return files::docx_of({
        c.plaintiff_firm,
        "",
        date.long_form(),
        "",
        c.handling_attorney,
        c.defense_firm,
        "",
        caption_line(c),
        "Date of accident: " + loss_day(c).long_form(),
        "",
        "Dear Counsel:",
        "We represent " + c.claimant.full_name() + " in connection with the injuries " +
            c.claimant.he() + " sustained at " + c.incident.site_address + " on " +
            loss_day(c).long_form() + ".",
        "Enclosed please find executed HIPAA-compliant authorizations for " +
            c.injuries.emergency_facility +
            " and the treating providers listed in our prior correspondence. Please provide "
            "copies of all records you obtain with these authorizations within thirty days of "
            "receipt.",
        "We again demand disclosure of all primary and excess policies that may cover this loss "
        "under CPLR 3101(f), together with the incident report, photographs taken at the scene "
        "and the names of all witnesses.",
        "Very truly yours,",
        c.plaintiff_attorney,
    });
}

// Also dated by its caller. The insured is plaintiff_employer when there is one, the same choice
// employer_of makes.
std::string tender_follow_up(const CaseSpec& c, const CivilDate& date) {
    return files::docx_of({
        c.defense_firm,
        "",
        date.long_form(),
        "",
        "VIA EMAIL AND CERTIFIED MAIL",
        c.coverage.sub_carrier,
        "Attn: Claims Department",
        "",
        caption_line(c),
        "Your insured: " + (c.plaintiff_employer.empty() ? c.employer : c.plaintiff_employer),
        "Policy No. " + c.coverage.sub_policy_number,
        "",
        "Dear Claims Professional:",
        "We write to follow up on our tender of defense and indemnification on behalf of " +
            c.operating_entity +
            " as an additional insured under the above policy, pursuant to "
            "Subcontract " +
            c.contract.subcontract_number + ".",
        "To date we have not received a written acknowledgment of the tender. Please confirm "
        "your position within fifteen days. Absent a timely response we will pursue all rights "
        "of our client, including under Insurance Law 3420(d)(2).",
        "Very truly yours,",
        c.handling_attorney,
    });
}

// The first `n` bytes of one of the case's PDFs: a download cut short.
std::string cut_short(const CaseSpec& c, std::size_t n) {
    // A PDF keeps its trailer and the pointer to its cross-reference table at the end, so a short
    // prefix loses them. The minimum covers a file shorter than n, which is returned whole. The
    // case must have a document, as back() requires.
    const auto pdf = content::render_document(c, c.documents.back()).bytes;
    return pdf.substr(0, std::min(n, pdf.size()));
}

std::string employer_of(const CaseSpec& c) {
    return c.plaintiff_employer.empty() ? c.employer : c.plaintiff_employer;
}

// The position of the firm's `nth` (from 0) case with documents, if it has that many.
std::optional<std::size_t> nth_of_firm(const std::vector<CaseSpec>& cases, int firm, int nth) {
    // Counts the matches already passed. With nth 3, three matching cases go by and the fourth is
    // returned.
    int seen = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Cases without documents are not counted, which lets the helpers call front() and back()
        // on the chosen case.
        if (cases[i].firm_index != firm || cases[i].documents.empty()) continue;
        if (seen++ == nth) return i;
    }
    return std::nullopt;
}

}  // namespace

// The blocks are independent: a firm with too few cases just adds nothing, so the list may come
// back empty. The first member of each entry is the position in cases, so the caller must keep
// that vector's order when it matches files to cases.
std::vector<FormatDocument> format_documents(const std::vector<CaseSpec>& cases) {
    std::vector<FormatDocument> out;
    // The first firm's fourth case: a signed scan, site photographs and a letter from counsel.
    if (const auto at = nth_of_firm(cases, 0, 3)) {
        const auto pos = *at;
        const auto& c = cases[pos];
        const auto& last = c.claimant.last_name;
        const auto loss = loss_day(c);
        const auto& signed_letter = letter_to_sign(c);
        const auto page = signature_page(c, signed_letter);
        auto scan_name = signed_letter.filename;
        // Puts the note before a four-character extension: "Tender.pdf" becomes "Tender (signature
        // page scan).pdf". A name shorter than four characters would make the position wrap and
        // insert throw.
        scan_name.insert(scan_name.size() - 4, " (signature page scan)");
        out.push_back({pos, scan_name, "application/pdf", "Manual_Upload",
                       signed_letter.document_date,
                       files::image_pdf(files::png_bytes(binarised(page.get()).get()), 612, 792)});
        const auto photo = site_photo(0);
        // The photographs carry the day of loss itself, not moved to a business day, since an
        // accident can fall on a weekend.
        out.push_back({pos, "IMG_" + compact_date(loss.iso()) + "_104212.jpg", "image/jpeg",
                       "Google_Drive", loss.iso(), files::jpeg_bytes(photo.get())});
        const auto wide = site_photo(1);
        out.push_back({pos, last + " incident photo 2 - site overview.png", "image/png",
                       "Google_Drive", loss.iso(), files::png_bytes(wide.get())});
        // One date feeds the file name, the document date and the letter's text, so changing the
        // offset moves all three together.
        const auto letter = after_loss(c, 75);
        out.push_back({pos,
                       letter.iso() + " Letter from plaintiff's counsel re authorizations - " +
                           last + ".docx",
                       "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
                       "Manual_Upload", letter.iso(), counsel_letter(c, letter)});
    }
    // The second firm's fourth case: the employer's faxed C-2F, the site safety manager's
    // e-mail with its report attached, and a tender follow-up letter.
    if (const auto at = nth_of_firm(cases, 1, 3)) {
        const auto pos = *at;
        const auto& c = cases[pos];
        const auto& last = c.claimant.last_name;
        out.push_back({pos, "C-2F Employer's First Report - " + last + ".tif", "image/tiff",
                       "L_Drive", after_loss(c, 2).iso(), c2f_fax(c)});
        // Uses the same one-day offset as the sent time inside incident_email; the two must change
        // together or the document date will differ from the message's own.
        out.push_back({pos, "Incident report from site safety - " + after_loss(c, 1).iso() + ".msg",
                       "application/vnd.ms-outlook", "Manual_Upload", after_loss(c, 1).iso(),
                       incident_email(c, pos)});
        const auto letter = after_loss(c, 120);
        out.push_back({pos,
                       letter.iso() + " Tender follow-up to " + c.coverage.sub_carrier + ".docx",
                       "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
                       "L_Drive", letter.iso(), tender_follow_up(c, letter)});
    }
    // Index 4 is the fifth case with documents, so these troublesome files land on other cases
    // than the good ones above.
    for (int firm = 0; firm < 2; ++firm) {
        const auto at = nth_of_firm(cases, firm, 4);
        if (!at) continue;
        const auto pos = *at;
        const auto& c = cases[pos];
        const auto& last = c.claimant.last_name;
        if (firm == 0) {
            // A download cut short, and the employer's payroll sent under a password.
            out.push_back({pos, last + " NYSCEF exhibits (download).pdf", "application/pdf",
                           "Manual_Upload", "", cut_short(c, 700)});
            // This day is both the document date and part of the file's password, so a new offset
            // changes both.
            const auto payroll = after_loss(c, 200);
            out.push_back({pos, "Certified Payroll - " + first_line(employer_of(c), 40) + ".pdf",
                           "application/pdf", "Manual_Upload", payroll.iso(),
                           files::password_pdf({"CERTIFIED PAYROLL", employer_of(c),
                                                "Employee: " + c.claimant.full_name()},
                                               "Payroll" + compact_date(payroll.iso())),
                           Aftercare::RetryLimit});
        } else {
            // An illegible fax, and a damaged export a person set aside.
            const auto fax = after_loss(c, 4);
            out.push_back({pos, "Fax " + compact_date(fax.iso()) + " 0931.pdf", "application/pdf",
                           "L_Drive", fax.iso(), illegible_fax(c)});
            // The text breaks off inside its first object, with no page tree, cross-reference
            // table or trailer, so there is a PDF header but no page to read. It holds no zero
            // byte, so the conversion from a literal keeps all of it.
            out.push_back({pos, last + " site photos export.pdf", "application/pdf", "Google_Drive",
                           loss_day(c).iso(),
                           "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R",
                           Aftercare::Dismiss});
        }
    }
    return out;
}

}  // namespace merid::server::demo
