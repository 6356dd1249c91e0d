/*
 * Runs read_xml.py on a document and keeps each line of its output, unescaped, as one text; a
 * failed run leaves ok false with the reader's output as error.
 */
#include "support/XmlReader.h"

#include "core/text/StringUtil.h"
#include "support/ReaderScript.h"

namespace skiffmark::test {

TXmlReadDocument ReadXmlWithExpat(const std::string &path)
{
    TXmlReadDocument document;
    const TReaderOutput reader = RunReaderScript("read_xml.py", {}, path);
    if (!reader.ok) {
        document.error = reader.text;
        return document;
    }
    for (const auto &line : Split(reader.text, '\n', false))
        document.texts.push_back(UnescapeReaderField(line));
    document.ok = true;
    return document;
}

}  // namespace skiffmark::test
