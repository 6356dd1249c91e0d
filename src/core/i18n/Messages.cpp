// Catalogue lookup. The data file holds "<id> TAB <en|fr> TAB <text>" lines
// (and "<id> TAB name TAB <Name>" lines for the build, skipped here);
// markers in braces stand for the catalogue-wide words and are joined in at
// lookup time.
#include "core/i18n/Messages.h"

#include "core/text/StringUtil.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <string_view>
#include <unordered_map>

// Holds the catalogue text and its size in bytes, which Catalogue parses once.
extern const char kMessagesData[];
extern const std::size_t kMessagesDataSize;

namespace skiffmark {

namespace {

// These are atomics, so a lookup on any thread reads the language and screen size another thread
// stored.
std::atomic<int> g_language{kLanguageEnglish};
std::atomic<int> g_screenWidth{0};
std::atomic<int> g_screenHeight{0};

struct TCatalogue {
    // The key works only for languages 0 to 9, and MessageText checks that range.
    std::unordered_map<int, std::string> entries;  // key: id * 10 + language
    std::vector<int> ids;
};

int LanguageOfCode(std::string_view code)
{
    if (code == "en")
        return kLanguageEnglish;
    if (code == "fr")
        return kLanguageFrench;
    return -1;
}

// Splits the data on '\n', and a last line with no newline is still read. A language column such
// as "name" gives -1, so that line is skipped. A repeated id and language pair keeps its later
// text.
TCatalogue ParseCatalogue(std::string_view data)
{
    TCatalogue catalogue;
    std::size_t start = 0;
    while (start < data.size()) {
        std::size_t end = data.find('\n', start);
        if (end == std::string_view::npos)
            end = data.size();
        const std::string_view line = data.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t firstTab = line.find('\t');
        const std::size_t secondTab = firstTab == line.npos ? line.npos : line.find('\t', firstTab + 1);
        if (secondTab == line.npos)
            continue;
        int id = 0;
        const int language = LanguageOfCode(line.substr(firstTab + 1, secondTab - firstTab - 1));
        if (!ParseInt32(line.substr(0, firstTab), id) || id <= 0 || language < 0)
            continue;
        catalogue.entries[id * 10 + language] = std::string(line.substr(secondTab + 1));
        // This only skips adjacent repeats, and the sort and unique below remove the rest.
        if (catalogue.ids.empty() || catalogue.ids.back() != id)
            catalogue.ids.push_back(id);
    }
    std::sort(catalogue.ids.begin(), catalogue.ids.end());
    catalogue.ids.erase(std::unique(catalogue.ids.begin(), catalogue.ids.end()), catalogue.ids.end());
    return catalogue;
}

const TCatalogue &Catalogue()
{
    // Parsed on the first call only, and C++ makes this static's initialisation thread-safe.
    static const TCatalogue catalogue = ParseCatalogue(std::string_view(kMessagesData, kMessagesDataSize));
    return catalogue;
}

// Text without '{' is returned as stored. A marker not listed below stays as written.
std::string Compose(const std::string &stored)
{
    if (stored.find('{') == std::string::npos)
        return stored;
    static const std::string capitalisedItem = CapitaliseWords(kItemWord);
    std::string text = stored;
    text = ReplaceAll(text, "{product}", kProductName);
    text = ReplaceAll(text, "{item}", kItemWord);
    text = ReplaceAll(text, "{Item}", capitalisedItem);
    text = ReplaceAll(text, "{of-item}", kFrenchGenitiveItemWord);
    text = ReplaceAll(text, "{crlf}", "\r\n");
    text = ReplaceAll(text, "{screen-width}", std::to_string(g_screenWidth.load()));
    text = ReplaceAll(text, "{screen-height}", std::to_string(g_screenHeight.load()));
    return text;
}

// Only ASCII letters and digits count, and every other byte separates words.
bool IsLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

// Uppercases each character at the start or after a separator, so "web page" becomes "Web Page"
// and "x-ray" becomes "X-Ray".
std::string CapitaliseWords(const std::string &text)
{
    std::string result = text;
    for (std::size_t i = 0; i < result.size(); ++i) {
        if (i == 0 || !IsLetterOrDigit(result[i - 1]))
            result[i] = ToUpperAscii(result[i]);
    }
    return result;
}

std::string MessageText(int id, int language)
{
    const auto &entries = Catalogue().entries;
    const auto found = entries.find(id * 10 + language);
    // The range check keeps an out-of-range language from landing on another entry. For example,
    // id 5 with language -1 gives key 49, which is id 4's language 9.
    if (found == entries.end() || language < 0 || language > 9)
        return kUnknownMessage;
    return Compose(found->second);
}

std::string MessageText(int id)
{
    return MessageText(id, g_language.load(std::memory_order_relaxed));
}

void SetLanguage(int index)
{
    g_language.store(index);
}

int CurrentLanguage()
{
    return g_language.load();
}

void SetScreenSize(int width, int height)
{
    g_screenWidth.store(width);
    g_screenHeight.store(height);
}

std::vector<int> MessageIds()
{
    return Catalogue().ids;
}

bool HasMessage(int id, int language)
{
    return Catalogue().entries.count(id * 10 + language) > 0;
}

// Returns the raw text with its markers left in place, or an empty string when the entry is
// absent.
std::string StoredMessageText(int id, int language)
{
    const auto &entries = Catalogue().entries;
    const auto found = entries.find(id * 10 + language);
    return found == entries.end() ? std::string() : found->second;
}

}  // namespace skiffmark
