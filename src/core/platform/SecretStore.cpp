/*
 * Chooses where secrets are kept and provides both places. TMemorySecretStore holds them in a map
 * guarded by a mutex, so they are gone when the process ends. When built with libsecret,
 * TDesktopSecretStore reads, writes and clears Secret Service items keyed by one string attribute,
 * "name". CreateDesktopSecretStore returns that store only when a session bus address is set and a
 * probe lookup comes back without an error, and the memory store otherwise. Without libsecret the
 * factory always returns the memory store.
 */
#include "core/platform/SecretStore.h"

#include <cstdlib>

#ifdef SKIFFMARK_HAVE_LIBSECRET
#include <libsecret/secret.h>
#endif

namespace skiffmark {

std::optional<std::string> TMemorySecretStore::Lookup(const std::string &name)
{
    std::lock_guard guard(m_lock);
    const auto found = m_secrets.find(name);
    if (found == m_secrets.end())
        return std::nullopt;
    return found->second;
}

bool TMemorySecretStore::Store(const std::string &name, const std::string &secret)
{
    std::lock_guard guard(m_lock);
    // An existing secret under the same name is replaced; storing in memory cannot fail, so the
    // result is always true.
    m_secrets[name] = secret;
    return true;
}

bool TMemorySecretStore::Clear(const std::string &name)
{
    std::lock_guard guard(m_lock);
    // Erasing a name that was never stored does nothing and still reports success.
    m_secrets.erase(name);
    return true;
}

#ifdef SKIFFMARK_HAVE_LIBSECRET

namespace {

const SecretSchema *Schema()
{
    // Built once through static initialisation; the single "name" attribute is what every lookup,
    // store and clear matches on.
    static const SecretSchema schema = [] {
        SecretSchema made{};
        made.name = "net.orvendel.Skiffmark.Secret";
        made.flags = SECRET_SCHEMA_NONE;
        made.attributes[0] = {"name", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return made;
    }();
    return &schema;
}

class TDesktopSecretStore final : public TSecretStore {
public:
    bool Persistent() const override { return true; }

    std::optional<std::string> Lookup(const std::string &name) override
    {
        GError *error = nullptr;
        gchar *secret = secret_password_lookup_sync(Schema(), nullptr, &error, "name", name.c_str(), nullptr);
        // An error and an absent item both give nullopt, so callers cannot tell a failing service
        // from a missing secret.
        if (error) {
            g_error_free(error);
            return std::nullopt;
        }
        if (!secret)
            return std::nullopt;
        std::string result(secret);
        secret_password_free(secret);
        return result;
    }

    bool Store(const std::string &name, const std::string &secret) override
    {
        GError *error = nullptr;
        // The label is only the text the desktop shows; items are found again by the "name"
        // attribute, not by the label.
        const std::string label = "Skiffmark " + name;
        const gboolean ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                       secret.c_str(), nullptr, &error, "name", name.c_str(), nullptr);
        // The error is only freed; the store's own boolean result decides what is returned.
        if (error)
            g_error_free(error);
        return ok;
    }

    bool Clear(const std::string &name) override
    {
        GError *error = nullptr;
        secret_password_clear_sync(Schema(), nullptr, &error, "name", name.c_str(), nullptr);
        if (error) {
            g_error_free(error);
            return false;
        }
        return true;
    }

    // A lookup that fails with an error (no service on the bus) tells that nobody answers.
    static bool Answers()
    {
        GError *error = nullptr;
        // A secret found under the probe name is freed unused; only whether an error was set
        // decides the answer.
        gchar *secret = secret_password_lookup_sync(Schema(), nullptr, &error, "name", "probe", nullptr);
        if (secret)
            secret_password_free(secret);
        if (error) {
            g_error_free(error);
            return false;
        }
        return true;
    }
};

}  // namespace

std::unique_ptr<TSecretStore> CreateDesktopSecretStore()
{
    const char *bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // An unset or empty bus address skips the probe, so no blocking call to the bus is made.
    if (bus && *bus && TDesktopSecretStore::Answers())
        return std::make_unique<TDesktopSecretStore>();
    return std::make_unique<TMemorySecretStore>();
}

#else

std::unique_ptr<TSecretStore> CreateDesktopSecretStore()
{
    return std::make_unique<TMemorySecretStore>();
}

#endif

}  // namespace skiffmark
