/*
 * Walks from the root through six nested elements to the device model text, and checks that a byte
 * range of a file parses to the same tree as the whole file. The two functions share no state.
 */
#include "CxfDevice.h"

#include "StringUtil.h"

#include <tinyxml2.h>


namespace CxfDevice
{
std::string ModelText(const tinyxml2::XMLDocument& doc)
{
    const tinyxml2::XMLElement* e = doc.RootElement();
    for (const char* name : {"cc:Resources", "cc:ColorSpecificationCollection", "cc:ColorSpecification",
                             "cc:MeasurementSpec", "cc:Device", "cc:Model"}) {
        if (e == nullptr)
            return "";
        e = e->FirstChildElement(name);
    }
    const char* text = e != nullptr ? e->GetText() : nullptr;
    return text != nullptr ? text : "";
}

bool SameTreeAsFile(const std::string& bytes, std::size_t start, std::size_t length)
{
    // Comparing length with size minus start, after checking that start is within size, keeps
    // start plus length from overflowing.
    if (length == 0 || start > bytes.size() || length > bytes.size() - start)
        return false;
    // Before the text: an optional UTF-8 byte-order mark, then blank lines and lines that are
    // one "<?...?>" each.
    std::size_t i = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (i < start) {
        if (StringUtil::IsXmlSpace(bytes[i])) {
            ++i;
            continue;
        }
        if (bytes.compare(i, 2, "<?") != 0)
            return false;
        const std::size_t close = bytes.find("?>", i + 2);
        const std::size_t lineEnd = bytes.find('\n', i);
        // The declaration must close before start and on the line where it opened.
        if (close == std::string::npos || close + 2 > start || (lineEnd != std::string::npos && lineEnd < close))
            return false;
        // For "<?a<b?>", close is 5, so the '>' should be at 6, but the '<' at 3 is found first
        // and the file is refused.
        const std::size_t other = bytes.find_first_of("<>", i + 2);
        if (other != close + 1)   // no further markup inside the declaration
            return false;
        i = close + 2;
        // After "?>", only blanks may follow up to the line end.
        while (i < start && bytes[i] != '\n') {
            if (!StringUtil::IsXmlSpace(bytes[i]))
                return false;
            ++i;
        }
    }
    for (std::size_t k = start + length; k < bytes.size(); ++k) {
        if (!StringUtil::IsXmlSpace(bytes[k]))
            return false;
    }
    return true;
}
}
