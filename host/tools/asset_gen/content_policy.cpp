/*
 * Builds the content security policy for the entry document and writes it into that document. The
 * bodies of inline scripts are collected first, their digests go into the policy text, and the
 * text is then inserted as a meta element. Searching is done on a lower-case copy, while
 * extraction and insertion use the original bytes.
 */
#include "content_policy.hpp"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <stdexcept>

namespace merid::host::tools {

namespace {

// Expects html already in lower case and returns the offset of the opening bracket, or -1.
qsizetype find_tag(const QByteArray& html, const char* name, qsizetype from) {
    const QByteArray open = QByteArray("<") + name;
    for (qsizetype at = html.indexOf(open, from); at >= 0; at = html.indexOf(open, at + 1)) {
        const qsizetype next = at + open.size();
        if (next < html.size()) {
            const char c = html[next];
            // The name has to end here, so a search for head does not stop at header.
            if (c == '>' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '/') return at;
        }
    }
    return -1;
}

// Finds <name ...>body</name> elements; attributes are returned for inspection.
void collect(const QByteArray& html, const char* name, bool skip_with_src,
             std::vector<QByteArray>& bodies) {
    // Lowering keeps the length, so offsets found in the copy are valid in html too.
    const QByteArray lower = html.toLower();
    const QByteArray close = QByteArray("</") + name;
    for (qsizetype at = find_tag(lower, name, 0); at >= 0; at = find_tag(lower, name, at + 1)) {
        const qsizetype tag_end = lower.indexOf('>', at);
        if (tag_end < 0) return;
        const QByteArray attributes = lower.mid(at, tag_end - at);
        const qsizetype body_end = lower.indexOf(close, tag_end);
        // An element without an end stops the scan; bodies found earlier are kept.
        if (body_end < 0) return;
        // The whitespace in front keeps data-src= from counting as src=.
        static const QRegularExpression src_attribute(QStringLiteral("\\ssrc\\s*="));
        if (!(skip_with_src && QString::fromUtf8(attributes).contains(src_attribute))) {
            // Cut from html, not from the copy, because a digest must cover the exact bytes. For
            // <script>a=1;</script> tag_end is 7 and body_end 12, giving 4 bytes from offset 8.
            bodies.push_back(html.mid(tag_end + 1, body_end - tag_end - 1));
        }
        // Resumes at the closing tag, so tag-like text inside a body is not taken for an element.
        at = body_end;
    }
}

// Puts a space before every non-empty part, so the result can follow a directive directly and an
// empty list adds nothing.
std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& part : parts) {
        if (part.empty()) continue;
        out += ' ';
        out += part;
    }
    return out;
}

}  // namespace

InlineContent find_inline_content(const QByteArray& html) {
    InlineContent content;
    collect(html, "script", true, content.scripts);
    collect(html, "style", false, content.styles);
    return content;
}

std::string content_security_policy(const InlineContent& inline_content,
                                    const PolicySettings& settings) {
    std::vector<std::string> script_hashes;
    for (const QByteArray& script : inline_content.scripts) {
        const QByteArray digest =
            QCryptographicHash::hash(script, QCryptographicHash::Sha256).toBase64();
        script_hashes.push_back("'sha256-" + digest.toStdString() + "'");
    }
    const std::string fonts = join(settings.font_origins);
    const std::string api = join({settings.api_origin});
    // Inline styles are allowed as a group, not by digest: browsers ignore 'unsafe-inline' once a
    // hash stands in the same directive.
    return "default-src 'self'; script-src 'self'" + join(script_hashes) +
           "; style-src 'self' 'unsafe-inline'" + fonts + "; font-src 'self' data:" + fonts +
           "; img-src 'self' data: blob:" + api + "; connect-src 'self'" + api +
           "; worker-src 'self'; manifest-src 'self'; object-src 'none'; base-uri 'self'; "
           "form-action 'none'";
}

QByteArray with_policy(const QByteArray& html, const std::string& policy) {
    const QByteArray lower = html.toLower();
    const qsizetype head = find_tag(lower, "head", 0);
    if (head < 0) throw std::runtime_error("the entry document has no <head>");
    qsizetype insert_at = lower.indexOf('>', head) + 1;
    const qsizetype first_script = find_tag(lower, "script", insert_at);
    const qsizetype charset = lower.indexOf("<meta charset", insert_at);
    // Moves past the charset declaration only if no script comes before it; otherwise the policy
    // goes directly after the head tag.
    if (charset >= 0 && (first_script < 0 || charset < first_script)) {
        insert_at = lower.indexOf('>', charset) + 1;
    }
    QByteArray escaped = QByteArray::fromStdString(policy);
    // The ampersand goes first; in the other order the one in &quot; would be escaped again.
    escaped.replace('&', "&amp;").replace('"', "&quot;");
    const QByteArray meta =
        "<meta http-equiv=\"Content-Security-Policy\" content=\"" + escaped + "\" />";
    QByteArray out = html;
    out.insert(insert_at, meta);
    return out;
}

}  // namespace merid::host::tools
