/*
 * Checks a person's date for a document and writes it, then turns the result into JSON.
 * correct_date runs the date check first and the case check second, so nothing is written until
 * both pass and set_person_date does the write. Refusals come back as Errc::Invalid rather than as
 * exceptions.
 */
#include "documents/dating.hpp"

#include <chrono>
#include <ctime>

#include "cases/corrections.hpp"
#include "documents/store.hpp"

namespace merid::server::documents {

namespace json = boost::json;

std::string latest_today() {
    // At 11:00 UTC on 2024-03-01 the shifted clock reads 01:00 on 2024-03-02, so 2024-03-02 is
    // accepted.
    const auto t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() +
                                                        std::chrono::hours(14));
    std::tm tm{};
    gmtime_r(&t, &tm);
    // Ten characters of date and the terminating null.
    char buf[11];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

std::optional<std::string> date_problem(const std::string& date, const std::string& today) {
    // The shape check must come first, because the text comparison below only holds for this
    // fixed-width form.
    if (!cases::is_iso_date(date)) return "`document_date` must be a calendar date as YYYY-MM-DD.";
    // Both are YYYY-MM-DD, so text order is date order.
    if (date > today) return "`document_date` cannot be in the future.";
    return std::nullopt;
}

Result<DateChange> correct_date(store::Connection& c, std::int64_t case_id,
                                std::int64_t document_id, const std::string& date,
                                std::int64_t by_user) {
    if (auto problem = date_problem(date, latest_today())) return Error{Errc::Invalid, *problem};
    if (!belongs_to_case(c, document_id, case_id)) {
        return Error{Errc::Invalid, "That document is not part of this case."};
    }
    DateChange d;
    d.document_id = document_id;
    d.case_id = case_id;
    d.document_date = date;
    d.previous_date = set_person_date(c, document_id, case_id, date, by_user);
    return d;
}

void tag_invoke(json::value_from_tag, json::value& jv, const DateChange& d) {
    json::object o;
    o["document_id"] = d.document_id;
    o["case_id"] = d.case_id;
    o["document_date"] = d.document_date;
    o["document_date_source"] = "person";
    o["previous_date"] = d.previous_date ? json::value(*d.previous_date) : json::value(nullptr);
    jv = std::move(o);
}

}  // namespace merid::server::documents
