/*
 * Supplies the five built-in hybrid text file templates and loads user templates from numbered
 * hive keys. THTFSpecList owns all of them, built-ins first and user templates after. Load reads
 * each named value straight into the template's members, with the text kept exactly as stored.
 * Callers then reach templates by index, with null or empty results outside the range.
 */
#include "core/config/HTFSpec.h"

#include "core/i18n/Messages.h"
#include "core/platform/Hive.h"
#include "core/text/StringUtil.h"

namespace skiffmark {

std::vector<THTFSpec> BuiltInTemplates()
{
    // The five templates start default-constructed, so any member not set below keeps the class
    // default, such as FieldLength -1.
    std::vector<THTFSpec> templates(5);
    templates[0].EnglishName = "CSV file with \",\" separator - Recommended extension : *.csv";
    templates[0].FrenchName = "Fichier CSV avec séparateur \",\" - Extension recommandée : *.csv";
    templates[0].RecordEnd = "#013#010";
    templates[0].FieldSeparator = ",";
    templates[1].EnglishName = "CSV file with \";\" separator - Recommended extension : *.csv";
    templates[1].FrenchName = "Fichier CSV avec séparateur \";\" - Extension recommandée : *.csv";
    templates[1].RecordEnd = "#013#010";
    templates[1].FieldSeparator = ";";
    templates[2].EnglishName = "HTML table - Recommended extension : *.html";
    templates[2].FrenchName = "Tableau HTML - Extension recommandée : *.html";
    templates[2].FileBegin = "<table>#013#010";
    templates[2].FileEnd = "</table>";
    templates[2].RecordBegin = "#009<tr>#013#010";
    templates[2].RecordEnd = "#009</tr>#013#010";
    templates[2].FieldBegin = "#009#009<td>";
    templates[2].FieldEnd = "</td>#013#010";
    templates[2].Encode = 2;
    templates[3].EnglishName = "ASCII printer file - Recommended extension : *.prn";
    templates[3].FrenchName = "Fichier imprimante ASCII - Extension recommandée : *.prn";
    templates[3].RecordEnd = "#013#010";
    templates[3].FieldSeparator = "#032";
    templates[3].FieldTrim = "#032";
    // The printer template is the only built-in that sets FieldLength (0, the column's width). The
    // others keep -1 and are not padded.
    templates[3].FieldJustify = 0;
    templates[3].FieldLength = 0;
    templates[4].EnglishName = "Binary file - Recommended extension : *.bin";
    templates[4].FrenchName = "Fichier binaire - Extension recommandée : *.bin";
    templates[4].RecordBegin = "#009";
    templates[4].Encode = 3;
    // Templates read by Load keep the default of false, which is how the two kinds are told apart.
    for (auto &layout : templates)
        layout.BuiltIn = true;
    return templates;
}

bool THTFSpec::Load(const THive &hive, const std::string &key)
{
    // A missing key fails before anything is read or changed.
    if (!hive.KeyExists(key))
        return false;
    const auto name = hive.ReadString(key, "HTFName");
    if (!name.Ok() || name.value.empty())
        return false;
    // A user template has one name, stored in both language fields, so Name returns it for English
    // and French alike.
    EnglishName = FrenchName = name.value;
    // The table pairs each value name with the member it fills, so one loop reads them all.
    // Members are assigned as they are read, so a false return can leave some fields already
    // changed; the list drops such a template.
    const std::pair<const char *, std::string *> texts[] = {
        {"FileBegin", &FileBegin},           {"FileEnd", &FileEnd},       {"RecordBegin", &RecordBegin},
        {"RecordEnd", &RecordEnd},           {"FieldBegin", &FieldBegin}, {"FieldEnd", &FieldEnd},
        {"FieldSeparator", &FieldSeparator}, {"FieldTrim", &FieldTrim},
    };
    for (const auto &[value, field] : texts) {
        const auto read = hive.ReadString(key, value);
        if (!read.Ok())
            return false;
        *field = read.value;
    }
    // The integers are read the same way, and any failed read ends Load with false.
    const std::pair<const char *, std::int32_t *> numbers[] = {
        {"FieldJustify", &FieldJustify}, {"FieldLength", &FieldLength}, {"Encode", &Encode}};
    for (const auto &[value, field] : numbers) {
        const auto read = hive.ReadInteger(key, value);
        if (!read.Ok())
            return false;
        *field = read.value;
    }
    return true;
}

THTFSpecList::THTFSpecList(const THive &hive, std::string key) : m_key(std::move(key))
{
    for (auto &layout : BuiltInTemplates())
        m_templates.push_back(std::make_unique<THTFSpec>(std::move(layout)));
    // User keys are read from filter-00 up to filter-99. The first missing index stops the scan,
    // so with filter-00, filter-01 and filter-03 only the first two are read. A key that exists
    // but fails Load is skipped without ending the scan.
    for (int i = 0; i < 100; ++i) {
        // The user key is m_key, a backslash, then "filter-" and the index written with two
        // digits.
        const std::string userKey = m_key + "\\filter-" + ZeroPadded(i, 2);
        if (!hive.KeyExists(userKey))
            break;
        auto layout = std::make_unique<THTFSpec>();
        if (layout->Load(hive, userKey))
            m_templates.push_back(std::move(layout));
    }
}

const THTFSpec *THTFSpecList::Template(int index) const
{
    // Both negative indexes and indexes past Count give null, so callers need no range check of
    // their own.
    if (index < 0 || index >= Count())
        return nullptr;
    return m_templates[static_cast<std::size_t>(index)].get();
}

std::string THTFSpecList::Name(int index, int language) const
{
    const THTFSpec *layout = Template(index);
    if (!layout)
        return {};
    // Language codes other than the two constants give an empty name, as an index past the end
    // does.
    if (language == kLanguageEnglish)
        return layout->EnglishName;
    if (language == kLanguageFrench)
        return layout->FrenchName;
    return {};
}

}  // namespace skiffmark
