#include "http/multipart.hpp"

#include <cctype>
#include <map>
#include <vector>

namespace merid::server::http {

namespace {

constexpr std::size_t kMaxHeaderBlock = 16 * 1024;
constexpr std::size_t kMaxPadding = 256;  // blanks allowed after a boundary

std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A header value of the form `type; name=value; name="quoted value"`: the type (lower case)
// and its parameters (names lower case). A backslash escapes only a quote or a backslash, so
// a Windows path sent as a file name keeps its separators.
struct Parameterised {
    std::string type;
    std::map<std::string, std::string> params;
};

std::optional<Parameterised> parse_parameterised(std::string_view v) {
    Parameterised out;
    auto semi = v.find(';');
    out.type = lower(trim(v.substr(0, semi)));
    if (semi == std::string_view::npos) return out;
    std::size_t i = semi + 1;
    while (i < v.size()) {
        while (i < v.size() && (v[i] == ' ' || v[i] == '\t' || v[i] == ';')) ++i;
        if (i >= v.size()) break;
        std::size_t name_start = i;
        while (i < v.size() && v[i] != '=' && v[i] != ';') ++i;
        const auto name = lower(trim(v.substr(name_start, i - name_start)));
        std::string value;
        if (i < v.size() && v[i] == '=') {
            ++i;
            while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
            if (i < v.size() && v[i] == '"') {
                ++i;
                bool closed = false;
                while (i < v.size()) {
                    const char c = v[i];
                    if (c == '\\' && i + 1 < v.size() && (v[i + 1] == '"' || v[i + 1] == '\\')) {
                        value += v[i + 1];
                        i += 2;
                    } else if (c == '"') {
                        ++i;
                        closed = true;
                        break;
                    } else {
                        value += c;
                        ++i;
                    }
                }
                if (!closed) return std::nullopt;
                while (i < v.size() && v[i] != ';') {
                    if (v[i] != ' ' && v[i] != '\t') return std::nullopt;
                    ++i;
                }
            } else {
                std::size_t start = i;
                while (i < v.size() && v[i] != ';') ++i;
                value = std::string(trim(v.substr(start, i - start)));
            }
        }
        if (name.empty()) return std::nullopt;
        out.params.emplace(name, std::move(value));
    }
    return out;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// An extended parameter value, `charset'language'percent-encoded`; only UTF-8 is read.
std::optional<std::string> decode_extended(std::string_view v) {
    const auto q1 = v.find('\'');
    if (q1 == std::string_view::npos) return std::nullopt;
    const auto q2 = v.find('\'', q1 + 1);
    if (q2 == std::string_view::npos || lower(v.substr(0, q1)) != "utf-8") return std::nullopt;
    std::string out;
    for (std::size_t i = q2 + 1; i < v.size(); ++i) {
        if (v[i] != '%') {
            out += v[i];
            continue;
        }
        if (i + 2 >= v.size()) return std::nullopt;
        const int hi = hex_value(v[i + 1]), lo = hex_value(v[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

PartHead parse_part_head(std::string_view block) {
    // Unfold continuation lines, then read `Name: value` pairs.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < block.size()) {
        auto eol = block.find("\r\n", start);
        if (eol == std::string_view::npos) eol = block.size();
        const auto line = block.substr(start, eol - start);
        if (!line.empty() && (line.front() == ' ' || line.front() == '\t') && !lines.empty()) {
            lines.back() += " ";
            lines.back() += trim(line);
        } else if (!line.empty()) {
            lines.emplace_back(line);
        }
        start = eol + 2;
    }
    std::optional<Parameterised> disposition;
    PartHead head;
    for (const auto& line : lines) {
        const auto colon = line.find(':');
        if (colon == std::string::npos || trim(std::string_view(line).substr(0, colon)).empty()) {
            throw MultipartError("A part of the form has a malformed header.");
        }
        const auto name = lower(trim(std::string_view(line).substr(0, colon)));
        const auto value = trim(std::string_view(line).substr(colon + 1));
        if (name == "content-disposition") {
            disposition = parse_parameterised(value);
            if (!disposition) throw MultipartError("A part of the form has a malformed header.");
        } else if (name == "content-type") {
            head.content_type = lower(trim(value.substr(0, value.find(';'))));
        }
    }
    if (!disposition || disposition->type != "form-data") {
        throw MultipartError("A part of the form is not a form field.");
    }
    const auto field = disposition->params.find("name");
    if (field == disposition->params.end() || field->second.empty()) {
        throw MultipartError("A part of the form has no field name.");
    }
    head.name = field->second;
    if (auto ext = disposition->params.find("filename*"); ext != disposition->params.end()) {
        head.filename = decode_extended(ext->second);
    }
    if (!head.filename) {
        if (auto plain = disposition->params.find("filename"); plain != disposition->params.end())
            head.filename = plain->second;
    }
    return head;
}

}  // namespace

MultipartParser::MultipartParser(std::string boundary, MultipartSink& sink)
    : delimiter_("\r\n--" + boundary), sink_(sink), buffer_("\r\n") {}

void MultipartParser::feed(std::string_view piece) {
    if (state_ == State::Epilogue) return;
    if (state_ == State::Body && pos_ == 0 && feed_body(piece)) return;
    buffer_.append(piece);
    while (step()) {
    }
    buffer_.erase(0, pos_);
    pos_ = 0;
}

void MultipartParser::finish() {
    if (state_ != State::Epilogue)
        throw MultipartError("The form ended before its closing boundary.");
}

// Inside a part's body, hands the piece's bytes to the part where they lie instead of copying
// them into the buffer first; only the bytes held back from the last piece and the first bytes
// of this one, where a delimiter could straddle the two, are looked at in the buffer. False
// (nothing done) when a delimiter begins there or the piece is too short: the caller then reads
// it the usual way.
bool MultipartParser::feed_body(std::string_view piece) {
    const std::size_t held = buffer_.size();  // fewer than the delimiter's size
    const std::size_t seam = delimiter_.size() - 1;
    if (piece.size() < seam) return false;
    buffer_.append(piece.substr(0, seam));
    // A delimiter starting among the held bytes lies wholly in the buffer now.
    if (buffer_.find(delimiter_) != std::string::npos) {
        buffer_.append(piece.substr(seam));
        while (step()) {
        }
        buffer_.erase(0, pos_);
        pos_ = 0;
        return true;
    }
    if (held > 0) sink_.part_data(std::string_view(buffer_).substr(0, held));
    buffer_.clear();
    const auto at = piece.find(delimiter_);
    if (at == std::string_view::npos) {
        // Keep back what might be the start of a delimiter split across pieces.
        const auto end = piece.size() - seam;
        if (end > 0) sink_.part_data(piece.substr(0, end));
        buffer_.assign(piece.substr(end));
        return true;
    }
    if (at > 0) sink_.part_data(piece.substr(0, at));
    sink_.end_part();
    state_ = State::BoundaryLine;
    buffer_.assign(piece.substr(at + delimiter_.size()));
    while (step()) {
    }
    buffer_.erase(0, pos_);
    pos_ = 0;
    return true;
}

// Looks for the next delimiter, passing the bytes before it to the part when `emit`. Keeps
// back the bytes that might be the start of a delimiter split across pieces.
bool MultipartParser::scan_to_delimiter(bool emit) {
    const auto at = buffer_.find(delimiter_, pos_);
    if (at == std::string::npos) {
        const auto keep = std::min(delimiter_.size() - 1, buffer_.size() - pos_);
        const auto end = buffer_.size() - keep;
        if (emit && end > pos_) sink_.part_data(std::string_view(buffer_).substr(pos_, end - pos_));
        pos_ = end;
        return false;
    }
    if (emit && at > pos_) sink_.part_data(std::string_view(buffer_).substr(pos_, at - pos_));
    pos_ = at + delimiter_.size();
    return true;
}

// One step of the reading; false when it needs more input.
bool MultipartParser::step() {
    const std::string_view rest = std::string_view(buffer_).substr(pos_);
    switch (state_) {
        case State::Preamble:
            if (!scan_to_delimiter(false)) return false;
            state_ = State::BoundaryLine;
            return true;
        case State::Body:
            if (!scan_to_delimiter(true)) return false;
            sink_.end_part();
            state_ = State::BoundaryLine;
            return true;
        case State::BoundaryLine: {
            if (rest.size() < 2) return false;
            if (rest.substr(0, 2) == "--") {
                state_ = State::Epilogue;
                pos_ = buffer_.size();
                return false;
            }
            std::size_t i = 0;
            while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
            if (i > kMaxPadding) throw MultipartError("A boundary line of the form is malformed.");
            if (rest.size() < i + 2) return false;
            if (rest.substr(i, 2) != "\r\n")
                throw MultipartError("A boundary line of the form is malformed.");
            pos_ += i + 2;
            state_ = State::Headers;
            return true;
        }
        case State::Headers: {
            if (rest.size() < 2) return false;
            std::size_t end = 0;
            if (rest.substr(0, 2) == "\r\n") {
                end = 0;
            } else {
                const auto at = rest.find("\r\n\r\n");
                if (at == std::string_view::npos) {
                    if (rest.size() > kMaxHeaderBlock)
                        throw MultipartError("The headers of a form part are too long.");
                    return false;
                }
                end = at + 2;
            }
            if (end > kMaxHeaderBlock)
                throw MultipartError("The headers of a form part are too long.");
            const auto head = parse_part_head(rest.substr(0, end));
            pos_ += end + 2;
            state_ = State::Body;
            sink_.begin_part(head);
            return true;
        }
        case State::Epilogue:
            pos_ = buffer_.size();
            return false;
    }
    return false;
}

std::optional<std::string> form_data_boundary(std::string_view content_type) {
    const auto parsed = parse_parameterised(content_type);
    if (!parsed || parsed->type != "multipart/form-data") return std::nullopt;
    const auto it = parsed->params.find("boundary");
    if (it == parsed->params.end() || it->second.empty() || it->second.size() > 70)
        return std::nullopt;
    return it->second;
}

}  // namespace merid::server::http
