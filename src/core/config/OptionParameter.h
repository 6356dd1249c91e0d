// One option of the store: a named, typed value with its default, mirrored
// in the hive under its key path.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>

namespace skiffmark {

class THive;
class TSecretStore;

// All integer widths count as one kind.
using TOptionValue = std::variant<std::int32_t, bool, std::string>;
enum class TOptionKind {
    Integer,
    Boolean,
    String
};

TOptionKind KindOf(const TOptionValue &value);

// Values may be read from walker threads while the GUI thread writes them,
// so every access to the current value takes the parameter's lock.
class TOptionParameter {
public:
    TOptionParameter(THive &hive, std::string keyPath, std::string valueName, TOptionValue value);
    virtual ~TOptionParameter() = default;
    TOptionParameter(const TOptionParameter &) = delete;
    TOptionParameter &operator=(const TOptionParameter &) = delete;

    TOptionKind ValueKind() const;
    TOptionValue Value() const;
    void SetValue(TOptionValue value);
    const TOptionValue &DefaultValue() const { return m_default; }
    const std::string &ValueName() const { return m_valueName; }
    const std::string &KeyPath() const { return m_keyPath; }

    // Readings by kind; a value held in another kind is converted (a number
    // text to an integer, non-zero to true, and so on).
    std::int32_t AsInteger() const;
    bool AsBoolean() const;
    std::string AsString() const;

    // The value as text for listings: integers in decimal, booleans true/false.
    virtual std::string DisplayText() const;
    // Parses text by the parameter's kind and sets the value; false when the
    // text does not fit the kind (the value is then unchanged).
    bool SetFromText(std::string_view text);

    // Reads the stored value, or writes the default when nothing (or a value
    // of another kind) is stored.
    virtual void Load();
    // Writes the current value; silently does nothing when the key cannot be created.
    virtual void Save();
    void RestoreDefault();

protected:
    THive &m_hive;

private:
    const std::string m_keyPath;
    const std::string m_valueName;
    const TOptionValue m_default;
    mutable std::mutex m_lock;
    TOptionValue m_value;
};

// An option whose value is a secret: it lives in the secret store, never in
// the hive, and is never displayed.
class TSecretOptionParameter final : public TOptionParameter {
public:
    TSecretOptionParameter(THive &hive, TSecretStore &secrets, std::string keyPath, std::string valueName);

    std::string DisplayText() const override;
    void Load() override;
    void Save() override;

private:
    TSecretStore &m_secrets;
};

}  // namespace skiffmark
