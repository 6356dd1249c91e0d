// Hybrid text file templates: text around the file, each record and each
// field, padding to a width, and HTML encoding. Five are built in; users add
// their own as keys of the hive.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace skiffmark {

class THive;

class THTFSpec {
public:
    std::string EnglishName;
    std::string FrenchName;
    bool BuiltIn = false;
    std::string FileBegin;
    std::string FileEnd;
    std::string RecordBegin;
    std::string RecordEnd;
    std::string FieldBegin;
    std::string FieldEnd;
    std::string FieldSeparator;
    std::string FieldTrim;
    std::int32_t FieldJustify = 0;  // 0 left, 1 centred, 2 right
    std::int32_t FieldLength = -1;  // -1 none, 0 the column's width, > 0 that width
    std::int32_t Encode = 0;        // 1 or 2 HTML-encode fields; 2 also writes links as anchors

    // True when the key opened, every value could be read and HTFName is not empty.
    bool Load(const THive &hive, const std::string &key);
};

class THTFSpecList {
public:
    // The five built-in templates, then the user's keys "filter-00", "filter-01"... under key.
    THTFSpecList(const THive &hive, std::string key);

    int Count() const { return static_cast<int>(m_templates.size()); }
    // Null past the end.
    const THTFSpec *Template(int index) const;
    // The name in language (0 English, 1 French); empty otherwise or past the end.
    std::string Name(int index, int language) const;
    const std::string &Key() const { return m_key; }

private:
    std::string m_key;
    std::vector<std::unique_ptr<THTFSpec>> m_templates;
};

std::vector<THTFSpec> BuiltInTemplates();

inline constexpr const char *kHTFWriterTitle = "Hybrid Text File Writer";
inline constexpr const char *kHTFWriterVersion = "1.00";

}  // namespace skiffmark
