/*
 * Implements the option parameter: a typed value kept under a mutex next to its fixed default, and
 * mirrored in the hive by Load and Save. Every reading goes through Value(), which copies the
 * variant under the lock, so the As… conversions and DisplayText work on a snapshot and never hold
 * the lock while converting. Load takes the hive's value when both key and value exist and read as
 * the parameter's kind; otherwise it writes a value back. The secret variant keeps its value in
 * the secret store instead, and moves any clear-text hive value there when it loads.
 */
#include "core/config/OptionParameter.h"

#include "core/platform/Hive.h"
#include "core/platform/SecretStore.h"
#include "core/text/StringUtil.h"

namespace skiffmark {

TOptionKind KindOf(const TOptionValue &value)
{
    // The indices follow the order of TOptionValue's alternatives (int32, bool, string), so
    // reordering the variant means changing this switch.
    switch (value.index()) {
    case 0: return TOptionKind::Integer;
    case 1: return TOptionKind::Boolean;
    default: return TOptionKind::String;
    }
}

// m_default is declared before m_value, so it is initialised first and copies `value` before
// m_value moves from it.
TOptionParameter::TOptionParameter(THive &hive, std::string keyPath, std::string valueName, TOptionValue value)
    : m_hive(hive), m_keyPath(std::move(keyPath)), m_valueName(std::move(valueName)), m_default(value),
      m_value(std::move(value))
{
}

TOptionKind TOptionParameter::ValueKind() const
{
    std::lock_guard guard(m_lock);
    return KindOf(m_value);
}

TOptionValue TOptionParameter::Value() const
{
    std::lock_guard guard(m_lock);
    return m_value;
}

void TOptionParameter::SetValue(TOptionValue value)
{
    std::lock_guard guard(m_lock);
    m_value = std::move(value);
}

// Text that ParseInt32 refuses reads as 0; for example "12" gives 12 and "abc" gives 0.
std::int32_t TOptionParameter::AsInteger() const
{
    const TOptionValue value = Value();
    if (const auto *number = std::get_if<std::int32_t>(&value))
        return *number;
    if (const auto *flag = std::get_if<bool>(&value))
        return *flag ? 1 : 0;
    int parsed = 0;
    return ParseInt32(std::get<std::string>(value), parsed) ? parsed : 0;
}

// After lowering, only "true" or "1" read as true; any other text, "yes" included, reads as false.
bool TOptionParameter::AsBoolean() const
{
    const TOptionValue value = Value();
    if (const auto *flag = std::get_if<bool>(&value))
        return *flag;
    if (const auto *number = std::get_if<std::int32_t>(&value))
        return *number != 0;
    const std::string text = ToLowerAscii(std::get<std::string>(value));
    return text == "true" || text == "1";
}

std::string TOptionParameter::AsString() const
{
    const TOptionValue value = Value();
    if (const auto *text = std::get_if<std::string>(&value))
        return *text;
    // A number or flag takes its listing form, for example 8080 gives "8080" and true gives
    // "true".
    return DisplayText();
}

std::string TOptionParameter::DisplayText() const
{
    const TOptionValue value = Value();
    if (const auto *flag = std::get_if<bool>(&value))
        return *flag ? "true" : "false";
    if (const auto *number = std::get_if<std::int32_t>(&value))
        return std::to_string(*number);
    return std::get<std::string>(value);
}

bool TOptionParameter::SetFromText(std::string_view text)
{
    // The kind comes from the current value rather than the default, and numbers and booleans are
    // trimmed before they are parsed.
    switch (ValueKind()) {
    case TOptionKind::Integer: {
        int parsed = 0;
        if (!ParseInt32(Trim(text), parsed))
            return false;
        SetValue(static_cast<std::int32_t>(parsed));
        return true;
    }
    case TOptionKind::Boolean: {
        const std::string lowered = ToLowerAscii(Trim(text));
        if (lowered == "true" || lowered == "1" || lowered == "yes" || lowered == "on") {
            SetValue(true);
            return true;
        }
        if (lowered == "false" || lowered == "0" || lowered == "no" || lowered == "off") {
            SetValue(false);
            return true;
        }
        return false;
    }
    // Strings are stored exactly as given, surrounding spaces included.
    case TOptionKind::String: SetValue(std::string(text)); return true;
    }
    return false;
}

void TOptionParameter::Load()
{
    // With no key or no value in the hive, the current value is written, so the next Load finds an
    // entry.
    if (!m_hive.KeyExists(m_keyPath) || !m_hive.ValueExists(m_keyPath, m_valueName)) {
        Save();
        return;
    }
    switch (ValueKind()) {
    case TOptionKind::Integer: {
        const auto read = m_hive.ReadInteger(m_keyPath, m_valueName);
        if (read.Ok()) {
            SetValue(read.value);
            return;
        }
        break;
    }
    case TOptionKind::Boolean: {
        // Booleans are stored as integers; any non-zero number reads as true, which matches the
        // 1/0 that Save writes.
        const auto read = m_hive.ReadInteger(m_keyPath, m_valueName);
        if (read.Ok()) {
            SetValue(read.value != 0);
            return;
        }
        break;
    }
    case TOptionKind::String: {
        const auto read = m_hive.ReadString(m_keyPath, m_valueName);
        if (read.Ok()) {
            SetValue(read.value);
            return;
        }
        break;
    }
    }
    // A value of another kind (or an unreadable one): the default stands and is written back.
    SetValue(m_default);
    Save();
}

void TOptionParameter::Save()
{
    if (!m_hive.OpenKey(m_keyPath, true))
        return;
    const TOptionValue value = Value();
    if (const auto *number = std::get_if<std::int32_t>(&value))
        m_hive.WriteInteger(m_keyPath, m_valueName, *number);
    else if (const auto *flag = std::get_if<bool>(&value))
        m_hive.WriteInteger(m_keyPath, m_valueName, *flag ? 1 : 0);
    else
        m_hive.WriteString(m_keyPath, m_valueName, std::get<std::string>(value));
}

// Only the in-memory value changes; the hive keeps the old value until Save is called.
void TOptionParameter::RestoreDefault()
{
    SetValue(m_default);
}

// The value starts as an empty string, so the kind is String and the default is empty.
TSecretOptionParameter::TSecretOptionParameter(THive &hive, TSecretStore &secrets, std::string keyPath,
                                               std::string valueName)
    : TOptionParameter(hive, std::move(keyPath), std::move(valueName), std::string()), m_secrets(secrets)
{
}

std::string TSecretOptionParameter::DisplayText() const
{
    // Any non-empty secret shows as the same eight stars, so its length is never revealed.
    return AsString().empty() ? std::string() : std::string("********");
}

// Unlike the base Load, this never writes to the hive; the hive can only lose the value here.
void TSecretOptionParameter::Load()
{
    // A password left in the hive in the clear (by hand or by an old layout)
    // is taken over once and removed from the file.
    const auto plain = m_hive.ReadString(KeyPath(), ValueName());
    if (plain.Ok()) {
        SetValue(plain.value);
        m_hive.DeleteValue(KeyPath(), ValueName());
        // An empty clear-text value is dropped without touching the store.
        if (!plain.value.empty())
            m_secrets.Store(ValueName(), plain.value);
        return;
    }
    // A value that could not be read as text is still removed, so nothing secret stays in the
    // hive.
    if (m_hive.ValueExists(KeyPath(), ValueName()))
        m_hive.DeleteValue(KeyPath(), ValueName());
    // With no stored secret, the value stays as it was (empty after construction).
    if (auto secret = m_secrets.Lookup(ValueName()))
        SetValue(*secret);
}

void TSecretOptionParameter::Save()
{
    const std::string secret = AsString();
    // An empty value removes the store's entry rather than storing an empty secret.
    if (secret.empty())
        m_secrets.Clear(ValueName());
    else
        m_secrets.Store(ValueName(), secret);
}

}  // namespace skiffmark
