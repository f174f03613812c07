/*
 * Opens everything the handlers share, in an order that matters: directory, lock, permissions,
 * schema, connection pool, keys, then the mailer, document store and Auth0 verifier. Each step
 * relies on the ones before it, and a failure throws, so the caller gets either a complete
 * Services or none. Keys are kept as one-line files in the data directory and reused at the next
 * start.
 */
#include "app/services.hpp"

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "store/migrate.hpp"
#include "util/crypto.hpp"

namespace merid::server::app {

namespace fs = std::filesystem;

namespace {

// Returns the first line of an existing key file, or writes a new random key and returns that. An
// existing but short file throws instead of being replaced, since a new key would not match what
// the old one signed or sealed.
std::string load_or_create_key(const fs::path& file, const std::string& what) {
    if (fs::exists(file)) {
        struct stat st {};
        // The mask 077 picks the group and other bits: mode 0640 leaves 040 and is reset to 0600,
        // while 0600 leaves 0 and is not touched.
        if (::stat(file.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
            ::chmod(file.c_str(), 0600);
        }
        std::ifstream in(file);
        std::string key;
        std::getline(in, key);
        if (key.size() < 32)
            throw std::runtime_error("the " + what + " file " + file.string() + " is damaged");
        return key;
    }
    std::string key = util::random_token(48);
    // O_EXCL makes the open fail if the file has appeared since the exists check, so another key
    // is not overwritten; the mode keeps it private from its first moment.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot create the " + what + " file " + file.string());
    std::string line = key + "\n";
    bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    if (!ok) throw std::runtime_error("cannot write the " + what + " file " + file.string());
    spdlog::info("created a new {} in {}", what, file.string());
    return key;
}

}  // namespace

// Trailing slashes of public_url are dropped because the given path brings its own leading slash.
// With an empty public_url the result is the bare path.
std::string Services::app_url(const std::string& path_and_query) const {
    std::string base = config.public_url;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + path_and_query;
}

std::unique_ptr<Services> open_services(const Config& config) {
    auto s = std::make_unique<Services>();
    s->config = config;
    auth::ThrottleLimits limits;
    limits.per_address = config.signin_limit_per_address;
    s->throttle = auth::SignInThrottle(limits);
    std::error_code ec;
    fs::create_directories(config.data_dir, ec);
    if (ec)
        throw std::runtime_error("cannot create the data directory " + config.data_dir.string() +
                                 ": " + ec.message());
    // Taken before anything in the directory is changed, so migrations and the clearing of
    // unfinished uploads below cannot hit files another running service is using. Services
    // declares it ahead of the pool, so it is released after the pool is gone.
    s->data_dir_lock = std::make_unique<DataDirLock>(config.data_dir);
    tighten_permissions(config.data_dir);

    const fs::path db_file = config.data_dir / "merid.sqlite3";
    {
        // Migrations run on a connection of their own, closed at the end of this block, before the
        // pool opens the same file.
        store::Connection c(db_file);
        int applied = store::migrate(c);
        if (applied > 0)
            spdlog::info("store at schema {} ({} migration(s) applied)", store::schema_version(c),
                         applied);
    }
    // hardware_concurrency may return 0, so at least 2 is assumed: that gives a pool size of 16,
    // and 8 cores give 40.
    unsigned hw = std::max(2u, std::thread::hardware_concurrency());
    s->db = std::make_unique<store::Pool>(db_file, hw * 4 + 8);
    // Needs the migrated schema, and fills the list that the authenticator is later handed.
    s->ended_sessions.load(*s->db->lease());

    if (config.jwt_secret) {
        if (config.jwt_secret->size() < 32)
            throw std::runtime_error("MERID_JWT_SECRET must be at least 32 characters");
        s->jwt_key = *config.jwt_secret;
    } else {
        s->jwt_key = load_or_create_key(config.data_dir / "jwt-signing.key", "signing key");
    }
    s->secrets_key = load_or_create_key(config.data_dir / "secrets.key", "key for stored secrets");
    s->mailer = std::make_unique<util::Mailer>(config.data_dir / "outbox", config.sendmail);
    s->documents = std::make_unique<store::DocumentStore>(config.data_dir / "documents");
    if (config.auth0_configured()) {
        // tenant is only where keys and profiles are fetched. The issuer is built from
        // auth0_domain even when a separate tenant address is set, and its trailing slash counts,
        // because verify compares the iss claim exactly.
        const auto tenant = config.auth0_tenant_url.empty() ? "https://" + config.auth0_domain
                                                            : config.auth0_tenant_url;
        s->auth0 = std::make_unique<auth::Auth0Verifier>(auth::Auth0Settings{
            "https://" + config.auth0_domain + "/", config.auth0_audience, tenant});
    }
    if (const int left = s->documents->clear_incoming(); left > 0) {
        spdlog::info("removed {} unfinished upload(s)", left);
    }
    return s;
}

}  // namespace merid::server::app
