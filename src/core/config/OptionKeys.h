// Typed option keys: Opt::ThreadsMax names the option and carries its type, so
// that a misspelt name or a reading of the wrong kind does not compile.
#pragma once

#include "core/config/OptionList.h"
#include "core/config/OptionParameter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace skiffmark {

template <typename T>
struct TOptionKey {
    using TValue = T;
    std::string_view name;
};

// What a typed key's writing accepts: a value of the key's own type (any text
// for a string key) or an untyped option value, never one that would convert.
template <typename T, typename V>
concept TOptionKeyAccepts = std::is_same_v<std::remove_cvref_t<V>, T> ||
    std::is_same_v<std::remove_cvref_t<V>, TOptionValue> ||
    (std::is_same_v<T, std::string> &&std::is_convertible_v<V, std::string>);

// The value a typed key's writing stores.
template <typename T, typename V>
requires TOptionKeyAccepts<T, V> TOptionValue OptionValueFor(V &&value)
{
    if constexpr (std::is_same_v<std::remove_cvref_t<V>, TOptionValue>)
        return std::forward<V>(value);
    else
        return TOptionValue(T(std::forward<V>(value)));
}

namespace OptionKind {
using Integer = std::int32_t;
using Boolean = bool;
using String = std::string;
using Secret = std::string;
}  // namespace OptionKind

namespace Opt {
#define SKIFFMARK_DECLARE_OPTION_KEY(section, name, kind, value) \
    inline constexpr TOptionKey<OptionKind::kind> name{#name};
SKIFFMARK_OPTION_LIST(SKIFFMARK_DECLARE_OPTION_KEY)
#undef SKIFFMARK_DECLARE_OPTION_KEY
}  // namespace Opt

}  // namespace skiffmark
