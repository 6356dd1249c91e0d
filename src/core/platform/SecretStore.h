// Where secrets (the proxy password) live: the desktop's Secret Service when
// one answers, else the memory of the running process only. Never the hive.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace skiffmark {

class TSecretStore {
public:
    virtual ~TSecretStore() = default;
    // True when secrets outlive the process.
    virtual bool Persistent() const = 0;
    virtual std::optional<std::string> Lookup(const std::string &name) = 0;
    virtual bool Store(const std::string &name, const std::string &secret) = 0;
    virtual bool Clear(const std::string &name) = 0;
};

class TMemorySecretStore final : public TSecretStore {
public:
    bool Persistent() const override { return false; }
    std::optional<std::string> Lookup(const std::string &name) override;
    bool Store(const std::string &name, const std::string &secret) override;
    bool Clear(const std::string &name) override;

private:
    std::mutex m_lock;
    std::map<std::string, std::string> m_secrets;
};

// The desktop secret store when one answers on the session bus, else a store in memory.
std::unique_ptr<TSecretStore> CreateDesktopSecretStore();

}  // namespace skiffmark
