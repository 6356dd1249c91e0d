// The hive: a per-user store of keys and typed values that stands in for the
// Windows registry (HKEY_CURRENT_USER). SQLite underneath.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skiffmark {

enum class THiveValueKind {
    String = 1,
    Integer = 2,
    Binary = 3
};

// Why a read gave no value. A value of another kind than the one asked for is
// reported as WrongKind so the caller can fall back and rewrite it.
enum class THiveReadStatus {
    Ok,
    Missing,
    WrongKind,
    Failed
};

template <typename T>
struct THiveRead {
    THiveReadStatus status = THiveReadStatus::Missing;
    T value{};
    bool Ok() const { return status == THiveReadStatus::Ok; }
};

struct THiveValueInfo {
    std::string name;
    THiveValueKind kind;
};

// What went wrong while opening the hive file, reported once by the front-end.
// In every case but None the hive works in memory and never writes the file.
enum class THiveProblem {
    None,
    ReadOnly,
    Locked,
    NotADatabase,
    CannotOpen
};

// Key paths are relative to the current user, with or without a leading
// backslash ("\Software\Orvendel"); names of keys and values ignore letter
// case as the registry does. Every operation is safe to call from several
// threads; registry failures are silent, so writes report only true/false.
class THive {
public:
    // Opens (creating if needed, mode 0600) the hive file at path. Never fails:
    // when the file cannot be used the hive runs in memory and Problem() says why.
    // busyTimeoutMs bounds how long a lock held by another process is waited for.
    static std::unique_ptr<THive> Open(const std::string &path, int busyTimeoutMs = 5000);
    static std::unique_ptr<THive> OpenInMemory();
    // Reads the file into memory and never writes to it, for a run that only
    // reads the settings; a missing file is not created (the hive is empty).
    // Only a write that a killed program left unfinished is rolled back first.
    static std::unique_ptr<THive> OpenCopy(const std::string &path, int busyTimeoutMs = 5000);

    // $SKIFFMARK_HIVE, else $XDG_CONFIG_HOME/Orvendel/registry.sqlite, else
    // ~/.config/Orvendel/registry.sqlite.
    static std::string DefaultPath();

    ~THive();
    THive(const THive &) = delete;
    THive &operator=(const THive &) = delete;

    THiveProblem Problem() const;
    std::string ProblemText() const;  // empty when there is no problem
    const std::string &Path() const;

    bool KeyExists(std::string_view keyPath) const;
    // Opens the key, creating it (and its parents) when create is true.
    // Returns whether the key exists afterwards.
    bool OpenKey(std::string_view keyPath, bool create);
    // Deletes the key with all its subkeys and values; false when it did not exist.
    bool DeleteKey(std::string_view keyPath);
    std::vector<std::string> SubKeyNames(std::string_view keyPath) const;
    std::vector<THiveValueInfo> ValueNames(std::string_view keyPath) const;
    bool ValueExists(std::string_view keyPath, std::string_view name) const;
    bool DeleteValue(std::string_view keyPath, std::string_view name);

    THiveRead<std::string> ReadString(std::string_view keyPath, std::string_view name) const;
    THiveRead<std::int32_t> ReadInteger(std::string_view keyPath, std::string_view name) const;
    THiveRead<std::vector<std::uint8_t>> ReadBinary(std::string_view keyPath, std::string_view name) const;

    // Writes create the key when it is missing (the registry needs an open key;
    // callers that must not create it check KeyExists first).
    bool WriteString(std::string_view keyPath, std::string_view name, std::string_view value);
    bool WriteInteger(std::string_view keyPath, std::string_view name, std::int32_t value);
    bool WriteBinary(std::string_view keyPath, std::string_view name, const std::vector<std::uint8_t> &value);

    // Groups writes into one transaction; nested scopes join the outer one.
    // A scope that ends by an exception rolls the transaction back.
    class TTransaction {
    public:
        explicit TTransaction(THive &hive);
        ~TTransaction();
        TTransaction(const TTransaction &) = delete;
        TTransaction &operator=(const TTransaction &) = delete;
        bool Commit();

    private:
        THive &m_hive;
        bool m_done = false;
    };

    // Canonical form of a key path: no leading, trailing or doubled backslashes.
    static std::string NormalizeKeyPath(std::string_view keyPath);

private:
    struct TImpl;
    explicit THive(std::unique_ptr<TImpl> impl);
    std::unique_ptr<TImpl> m_impl;
};

// The version of the database library behind the hive, for the About box.
std::string HiveLibraryVersion();

}  // namespace skiffmark
