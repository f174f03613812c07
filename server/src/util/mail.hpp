#pragma once
// Outgoing mail. With a sendmail-compatible program configured, messages are piped to it;
// otherwise each message is written as a file (mode 0600) to the outbox folder. Message
// bodies never go to the log.

#include <filesystem>
#include <optional>
#include <string>

namespace merid::server::util {

struct MailMessage {
    std::string to;
    std::string subject;
    std::string body;
};

class Mailer {
public:
    Mailer(std::filesystem::path outbox, std::optional<std::filesystem::path> sendmail)
        : outbox_(std::move(outbox)), sendmail_(std::move(sendmail)) {}

    // "sent" when the transport accepted it, "outbox" when written to the outbox folder,
    // "failed" otherwise.
    std::string send(const MailMessage& m) const;

    const std::filesystem::path& outbox() const { return outbox_; }

private:
    std::string write_outbox(const std::string& rendered) const;
    std::string pipe_to_sendmail(const std::string& rendered) const;

    std::filesystem::path outbox_;
    std::optional<std::filesystem::path> sendmail_;
};

}  // namespace merid::server::util
