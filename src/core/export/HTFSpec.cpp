/*
 * Builds the list of hybrid text templates: five made in code, then user templates read from the
 * hive under numbered subkeys. THTFSpec::Load fills one spec from one key and fails as soon as any
 * value is missing or unreadable, and the list keeps only specs that loaded. Spec and Name look a
 * template up by its index, giving null or an empty text when the index is out of range.
 */
#include "export/HTFSpec.h"

#include "i18n/Messages.h"
#include "platform/Hive.h"
#include "text/StringUtil.h"

namespace skiffmark {

std::vector<THTFSpec> BuiltInTemplates()
{
    // The built-ins keep this order as indexes 0 to 4, and user templates follow from index 5.
    std::vector<THTFSpec> specs(5);
    specs[0].EnglishName = "CSV file with \",\" separator - Recommended extension : *.csv";
    specs[0].FrenchName = "Fichier CSV avec séparateur \",\" - Extension recommandée : *.csv";
    specs[0].RecordEnd = "#013#010";
    specs[0].FieldSeparator = ",";
    specs[1].EnglishName = "CSV file with \";\" separator - Recommended extension : *.csv";
    specs[1].FrenchName = "Fichier CSV avec séparateur \";\" - Extension recommandée : *.csv";
    specs[1].RecordEnd = "#013#010";
    specs[1].FieldSeparator = ";";
    specs[2].EnglishName = "HTML table - Recommended extension : *.html";
    specs[2].FrenchName = "Tableau HTML - Extension recommandée : *.html";
    // Escapes such as "#013" stay as text here; THTFWriter decodes them when it is built from the
    // spec.
    specs[2].FileBegin = "<table>#013#010";
    specs[2].FileEnd = "</table>";
    specs[2].RecordBegin = "#009<tr>#013#010";
    specs[2].RecordEnd = "#009</tr>#013#010";
    specs[2].FieldBegin = "#009#009<td>";
    specs[2].FieldEnd = "</td>#013#010";
    // THTFWriter HTML-encodes fields when Encode is 1 or 2, so the table's cells cannot break its
    // markup.
    specs[2].Encode = 2;
    specs[3].EnglishName = "ASCII printer file - Recommended extension : *.prn";
    specs[3].FrenchName = "Fichier imprimante ASCII - Extension recommandée : *.prn";
    specs[3].RecordEnd = "#013#010";
    specs[3].FieldSeparator = "#032";
    specs[3].FieldTrim = "#032";
    // With FieldLength 0 the writer takes each column's width from the widths it is given, and
    // with FieldJustify 0 it pads on the right with FieldTrim.
    specs[3].FieldJustify = 0;
    specs[3].FieldLength = 0;
    specs[4].EnglishName = "Binary file - Recommended extension : *.bin";
    specs[4].FrenchName = "Fichier binaire - Extension recommandée : *.bin";
    specs[4].RecordBegin = "#009";
    specs[4].Encode = 3;
    for (auto &spec : specs)
        spec.BuiltIn = true;
    return specs;
}

bool THTFSpec::Load(const THive &hive, const std::string &key)
{
    if (!hive.KeyExists(key))
        return false;
    const auto name = hive.ReadString(key, "HTFName");
    // A key with no name, or with an empty one, is not a template.
    if (!name.Ok() || name.value.empty())
        return false;
    // A user template has a single name, shown in both languages.
    EnglishName = FrenchName = name.value;
    const std::pair<const char *, std::string *> texts[] = {
        {"FileBegin", &FileBegin},     {"FileEnd", &FileEnd},   {"RecordBegin", &RecordBegin},
        {"RecordEnd", &RecordEnd},     {"FieldBegin", &FieldBegin}, {"FieldEnd", &FieldEnd},
        {"FieldSeparator", &FieldSeparator}, {"FieldTrim", &FieldTrim},
    };
    for (const auto &[value, field] : texts) {
        const auto read = hive.ReadString(key, value);
        // A single missing text rejects the whole spec. The fields read before it stay set, but
        // the list then drops the object.
        if (!read.Ok())
            return false;
        *field = read.value;
    }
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
    for (auto &spec : BuiltInTemplates())
        m_specs.push_back(std::make_unique<THTFSpec>(std::move(spec)));
    // Subkeys are "filter-" plus the number padded to two digits, from 0 to 99. The scan stops at
    // the first number with no key, so a gap hides the later ones. A key that exists but does not
    // load is skipped, and the scan goes on.
    for (int i = 0; i < 100; ++i) {
        const std::string userKey = m_key + "\\filter-" + ZeroPadded(i, 2);
        if (!hive.KeyExists(userKey))
            break;
        auto spec = std::make_unique<THTFSpec>();
        if (spec->Load(hive, userKey))
            m_specs.push_back(std::move(spec));
    }
}

const THTFSpec *THTFSpecList::Spec(int index) const
{
    // Valid indexes run from 0 to Count() - 1; any other index gives null, which Name turns into
    // an empty text.
    if (index < 0 || index >= Count())
        return nullptr;
    return m_specs[static_cast<std::size_t>(index)].get();
}

std::string THTFSpecList::Name(int index, int language) const
{
    const THTFSpec *spec = Spec(index);
    if (!spec)
        return {};
    if (language == kLanguageEnglish)
        return spec->EnglishName;
    if (language == kLanguageFrench)
        return spec->FrenchName;
    // A language other than English or French gets an empty name.
    return {};
}

} // namespace skiffmark
