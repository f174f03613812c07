#pragma once
// What every route handler may use: settings, the store, the signing key, mail and the
// document store. Opening it prepares the data directory (schema, signing key).

#include <functional>
#include <memory>
#include <string>

#include "app/config.hpp"
#include "app/data_dir.hpp"
#include "auth/auth0.hpp"
#include "auth/sessions.hpp"
#include "auth/throttle.hpp"
#include "documents/files.hpp"
#include "store/database.hpp"
#include "util/mail.hpp"

namespace merid::server::app {

struct Services {
    Config config;
    std::unique_ptr<DataDirLock> data_dir_lock;  // held while the service runs
    std::unique_ptr<store::Pool> db;
    std::string jwt_key;
    std::string secrets_key;  // seals secrets kept in the store (provider keys)
    std::unique_ptr<util::Mailer> mailer;
    auth::SignInThrottle throttle;
    auth::RevokedSessions ended_sessions;  // sessions signed out or revoked: their tokens fail
    std::unique_ptr<store::DocumentStore> documents;
    // Verifies the Auth0 tenant's access tokens; null when no tenant is configured.
    std::unique_ptr<auth::Auth0Verifier> auth0;
    // Rung after a request that may have queued background work, so idle workers look at the
    // queue at once instead of at their next poll. Set while the job runner runs.
    std::function<void()> wake_workers;

    // The address a person opens for the given path of the interface.
    std::string app_url(const std::string& path_and_query) const;
};

// Creates the data directory (0700) or tightens an existing one to its owner, takes the data
// directory's lock (throws when another service holds it), applies migrations and loads or
// creates the signing key.
std::unique_ptr<Services> open_services(const Config& config);

}  // namespace merid::server::app
