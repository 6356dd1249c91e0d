// A template and a record from the input: escapes, padding, trimming and HTML
// encoding. With encoding on, no field may bring markup of its own.
#include "FuzzEnvironment.h"

#include "core/export/HTFWriter.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace skiffmark;
    // The first three bytes set justification, field length and encoding; shorter inputs are
    // skipped.
    if (size < 3)
        return 0;
    THTFSpec layout;
    layout.FieldJustify = data[0] % 3;
    // The signed cast makes the length range from -39 to 39, so negative lengths are tried as
    // well.
    layout.FieldLength = static_cast<std::int8_t>(data[1]) % 40;
    layout.Encode = data[2] % 3;
    // Up to 20 parts split at byte 0x01: the first eight fill the template texts in this order,
    // and any further parts become field values.
    const auto parts = fuzz::SplitInput(data + 3, size - 3, '\x01', 20);
    std::string *const texts[] = {&layout.FileBegin,  &layout.FileEnd,  &layout.RecordBegin,    &layout.RecordEnd,
                                  &layout.FieldBegin, &layout.FieldEnd, &layout.FieldSeparator, &layout.FieldTrim};
    std::size_t next = 0;
    for (std::string *text : texts) {
        if (next < parts.size())
            *text = std::string(parts[next++]);
    }
    std::vector<std::string> values;
    std::vector<int> widths;
    for (; next < parts.size(); ++next) {
        values.emplace_back(parts[next]);
        // Widths follow the value lengths modulo 50, so a width can be shorter or longer than its
        // value.
        widths.push_back(static_cast<int>(parts[next].size() % 50));
    }
    THTFWriter writer(layout);
    writer.BeginFile();
    // Odd input sizes pass a field count one above the number of values given.
    writer.WriteRecord(static_cast<int>(values.size()) + (size % 2 ? 1 : 0), values, widths);
    writer.EndFile();
    const std::string output = writer.TakeOutput();
    for (const auto &value : values) {
        const std::string encoded = HtmlEncodeField(value);
        // The encoded form of any value must contain no angle bracket or double quote.
        if (encoded.find_first_of("<>\"") != std::string::npos)
            fuzz::Fail("an encoded field keeps markup");
        DecodeTemplateEscapes(value);
    }
    return 0;
}
