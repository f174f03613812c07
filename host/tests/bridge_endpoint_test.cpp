/*
 * Sends calls through a real endpoint and checks the replies. The fixture builds a temporary home
 * folder, a read scope over it and a registry holding the file, dialog, shell and core operations.
 * In each test, message builds the JSON and call delivers it and collects the answers. One test
 * runs a table of outcomes, another checks returned values, and the last exercises Settlement
 * without an endpoint.
 */
#include "bridge/bridge_endpoint.hpp"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "bridge/commands.hpp"
#include "bridge/core_operations.hpp"

namespace merid::host {
namespace {

constexpr char app[] = "merid://app/index.html";

// A reply without an error object gives an empty string, because Qt turns missing values into an
// empty object and then an empty string.
QString error_field(const QJsonObject& reply, const char* field) {
    return reply.value(QStringLiteral("error"))
        .toObject()
        .value(QString::fromLatin1(field))
        .toString();
}

struct Case {
    const char* what;
    const char* op;
    const char* args;  // JSON; HOME stands for the scope root
    const char* window;
    const char* page;
    const char* code;  // expected rejection code, or nullptr for success
};

class BridgeEndpointTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.isValid());
        // Resolved first because the temporary folder may lie behind a symbolic link, while the
        // scope compares resolved paths. The home folder sits one level down, so HOME/../.. is
        // outside both it and the temporary folder.
        home_ = QDir(temp_.path()).canonicalPath() + "/home";
        // The folders must exist before the scope is built, since ReadScope drops roots that do
        // not resolve.
        ASSERT_TRUE(QDir().mkpath(home_ + "/notes"));
        QFile file(home_ + "/notes/case-file.txt");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("deposition");
        // Closing flushes the text, so operations that open the file by path see all of it.
        file.close();
        scope_ = std::make_unique<ReadScope>(QStringList{home_});
        host_ = std::make_unique<PluginHost>(PluginHost{nullptr, *scope_});
        for (const Plugin& plugin : {fs_plugin(), dialog_plugin(), shell_plugin()}) {
            plugin.install(registry_, *host_);
        }
        install_core_operations(registry_, &handle_command);
    }

    // Sends one call as the page would and returns every reply it produced.
    std::vector<QJsonObject> call(const char* window, const char* page,
                                  const QJsonObject& message) {
        // Declared before the endpoint so that it outlives the connected lambda, which refers to
        // it.
        std::vector<QJsonObject> replies;
        BridgeEndpoint endpoint(
            window, [page] { return QUrl(QString::fromUtf8(page)); }, QStringLiteral("merid://app"),
            registry_, *scope_, nullptr);
        QObject::connect(&endpoint, &BridgeEndpoint::settled,
                         [&](const QJsonObject& reply) { replies.push_back(reply); });
        // No event loop runs here, so an operation has to answer before this returns for its reply
        // to be counted.
        endpoint.call(message);
        return replies;
    }

    QJsonObject message(const char* id, const char* op, const char* args) const {
        QByteArray json(args);
        // The folder's path is known only at run time, so every HOME is replaced in the text
        // before parsing. Text that is not a valid JSON object would become empty args.
        json.replace("HOME", home_.toUtf8());
        return {{"id", id}, {"op", op}, {"args", QJsonDocument::fromJson(json).object()}};
    }

    QTemporaryDir temp_;
    QString home_;
    std::unique_ptr<ReadScope> scope_;
    std::unique_ptr<PluginHost> host_;
    OperationRegistry registry_;
};

TEST_F(BridgeEndpointTest, EveryCallSettlesOnceWithItsId) {
    // The rows separate the stages at which a call can fail. An unregistered name such as
    // fs.write_file is unknown_operation, while a known one from another window or origin is
    // denied. HOME/../.. exists but lies outside, giving scope; HOME/notes/none.pdf is missing
    // under an allowed folder, giving not_found. /etc/hostname gives scope whether or not it
    // exists, as its nearest ancestor is outside too. A folder read as a file passes the scope and
    // fails with io. The script address needs the delimiter j because its text contains the
    // sequence that ends a plain raw string.
    const Case cases[] = {
        {"read inside", "fs.read_file", R"({"path":"HOME/notes/case-file.txt"})", "main", app,
         nullptr},
        {"dot-dot inside", "fs.read_file", R"({"path":"HOME/notes/../notes/case-file.txt"})",
         "main", app, nullptr},
        {"list inside", "fs.read_dir", R"({"path":"HOME/notes"})", "main", app, nullptr},
        {"stat root", "fs.stat", R"({"path":"HOME"})", "main", app, nullptr},
        {"outside", "fs.read_file", R"({"path":"/etc/hostname"})", "main", app, "scope"},
        {"dot-dot escape", "fs.read_dir", R"({"path":"HOME/../.."})", "main", app, "scope"},
        {"missing inside", "fs.stat", R"({"path":"HOME/notes/none.pdf"})", "main", app,
         "not_found"},
        {"no path", "fs.read_dir", R"({})", "main", app, "invalid_argument"},
        {"folder as file", "fs.read_file", R"({"path":"HOME/notes"})", "main", app, "io"},
        {"file as folder", "fs.read_dir", R"({"path":"HOME/notes/case-file.txt"})", "main", app,
         "io"},
        {"status", "core.invoke", R"({"command":"get_desktop_status"})", "main", app, nullptr},
        {"other command", "core.invoke", R"({"command":"get_status"})", "main", app,
         "unknown_command"},
        {"unknown op", "fs.write_file", R"({"path":"HOME/x"})", "main", app, "unknown_operation"},
        {"empty op", "", R"({})", "main", app, "unknown_operation"},
        {"other window", "app.version", R"({})", "second", app, "denied"},
        {"other origin", "fs.read_file", R"({"path":"HOME/notes/case-file.txt"})", "main",
         "https://example.com/", "denied"},
        {"no document", "app.name", R"({})", "main", "about:blank", "denied"},
        {"shell file url", "shell.open", R"({"url":"file:///etc/passwd"})", "main", app, "denied"},
        {"shell script url", "shell.open", R"j({"url":"javascript:alert(1)"})j", "main", app,
         "denied"},
        {"path join", "path.join", R"({"parts":["cases","..","docs","a.pdf"]})", "main", app,
         nullptr},
        {"identifier", "app.identifier", R"({})", "main", app, nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each row gets its own id, starting at 1, so a reply with a wrong or constant id is
        // noticed.
        const QByteArray id = QByteArray::number(++n);
        const auto replies = call(c.window, c.page, message(id.constData(), c.op, c.args));
        // Fatal, because front() on an empty vector is undefined. Two replies to one call fail
        // here as well.
        ASSERT_EQ(replies.size(), 1u) << c.what;
        const QJsonObject& reply = replies.front();
        EXPECT_EQ(reply["id"].toString(), QString::fromLatin1(id)) << c.what;
        EXPECT_EQ(reply["ok"].toBool(), c.code == nullptr) << c.what;
        if (c.code != nullptr) {
            EXPECT_EQ(error_field(reply, "code"), QString::fromUtf8(c.code)) << c.what;
            // A rejection must also carry some text, though its wording is left open.
            EXPECT_FALSE(error_field(reply, "message").isEmpty()) << c.what;
        }
    }
}

TEST_F(BridgeEndpointTest, ResultsCarryTheValues) {
    const auto read =
        call("main", app, message("1", "fs.read_file", R"({"path":"HOME/notes/case-file.txt"})"));
    // File content travels as base64, since a JSON string cannot hold arbitrary bytes.
    EXPECT_EQ(QByteArray::fromBase64(read[0]["value"].toString().toLatin1()), "deposition");

    const auto listing = call("main", app, message("2", "fs.read_dir", R"({"path":"HOME/notes"})"));
    // case-file.txt is the only entry in the folder, so the first element needs no search.
    const QJsonObject entry = listing[0]["value"].toArray().at(0).toObject();
    EXPECT_EQ(entry["name"].toString(), "case-file.txt");
    EXPECT_TRUE(entry["is_file"].toBool());
    EXPECT_FALSE(entry["is_dir"].toBool());

    const auto first =
        call("main", app, message("3", "core.invoke", R"({"command":"get_desktop_status"})"));
    const auto second =
        call("main", app, message("4", "core.invoke", R"({"command":"get_desktop_status"})"));
    // The reply must equal exactly the 79 bytes starting at data(), so a shorter or longer status
    // fails.
    EXPECT_EQ(first[0]["value"].toString().toUtf8(), QByteArray(desktop_status_text.data(), 79));
    EXPECT_EQ(first[0]["value"], second[0]["value"]);

    const auto scoped =
        call("main", app, message("5", "fs.read_file", R"({"path":"/etc/hostname"})"));
    // The rejection names the path as the page gave it.
    EXPECT_TRUE(error_field(scoped[0], "message").contains("/etc/hostname"));
}

TEST(Settlement, AnOperationThatEndsWithoutAnswerStillSettles) {
    std::vector<QJsonObject> replies;
    {
        // Leaving this block destroys the object unanswered, and its destructor sends the aborted
        // reply.
        Settlement settlement(QStringLiteral("9"),
                              [&](const QJsonObject& r) { replies.push_back(r); });
    }
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(error_field(replies[0], "code"), "aborted");

    replies.clear();
    {
        Settlement settlement(QStringLiteral("10"),
                              [&](const QJsonObject& r) { replies.push_back(r); });
        // The resolve wins: the reject after it and the destructor at the end of the block both
        // find the object settled, so one reply arrives and its ok is true.
        settlement.resolve(1);
        settlement.reject("late", QStringLiteral("ignored"));
    }
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(replies[0]["ok"].toBool());
}

}  // namespace
}  // namespace merid::host
