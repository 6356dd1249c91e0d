#include "results/ResultFilter.h"

#include "regex/Regex.h"
#include "text/StringUtil.h"

namespace skiffmark {

TResultFilter::TResultFilter() = default;
TResultFilter::~TResultFilter() = default;

bool TResultFilter::Set(const std::string &text, TMode mode, std::string *error, std::size_t *errorOffset)
{
    m_rows.clear();
    m_examined = 0;
    m_mode = mode;
    m_regex.reset();
    m_lowerText.clear();
    m_active = !text.empty();
    if (!m_active)
        return true;
    if (mode == TMode::Expression) {
        try {
            m_regex = TRegex::Compile(text);
        } catch (const ERegexError &failure) {
            if (error)
                *error = failure.EngineMessage();
            if (errorOffset)
                *errorOffset = failure.Offset();
            m_active = false;
            return false;
        }
    } else {
        m_lowerText = ToLowerAscii(text);
    }
    return true;
}

bool TResultFilter::Accepts(std::string_view item) const
{
    if (!m_active)
        return true;
    if (m_mode == TMode::Substring)
        return FindIgnoringCase(item, m_lowerText) != std::string_view::npos;
    try {
        return m_regex->Matches(item);
    } catch (const ERegexLimit &) {
        return false;  // an expression that gives up on an item lets it not through
    }
}

bool TResultFilter::Advance(const TResultStore &store, std::size_t budget)
{
    if (store.Generation() != m_generation || store.Count() < m_examined) {
        // A new session: the rows looked at are gone.
        m_generation = store.Generation();
        m_rows.clear();
        m_examined = 0;
    }
    const std::size_t end = std::min(store.Count(), m_examined + budget);
    for (; m_examined < end; ++m_examined) {
        if (Accepts(store.Item(m_examined)))
            m_rows.push_back(static_cast<std::uint32_t>(m_examined));
    }
    return m_examined == store.Count();
}

} // namespace skiffmark
