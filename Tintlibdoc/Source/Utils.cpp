// Utils: folder names, path helpers and the text splitter.
#include "Utils.h"

const char* const Utils::REFERENCES = "References";
const char* const Utils::DOCREFERENCES = "DOCReferences";
const char* const Utils::TOLERANCES = "Tolerances";

std::string Utils::appVersion;

std::string Utils::GetReferencesPathRelatedToDOCFolder(const std::string&, const std::string& docFolder)
{
    return docFolder + "/" + REFERENCES;
}

std::string Utils::GetDOCReferencesPathRelatedToDOCFolder(const std::string&, const std::string& docFolder)
{
    return docFolder + "/" + DOCREFERENCES;
}

std::string Utils::GetDOCTolerancesPathRelatedToDOCFolder(const std::string&, const std::string& docFolder)
{
    return docFolder + "/" + TOLERANCES;
}

int Utils::Split(const std::string& text, std::vector<std::string>& list, const std::string& separator)
{
    list.clear();
    if (separator.empty()) {
        list.push_back(text);
        return 1;
    }
    std::string::size_type start = 0;
    for (;;) {
        std::string::size_type pos = text.find(separator, start);
        if (pos == std::string::npos) {
            list.push_back(text.substr(start));
            break;
        }
        list.push_back(text.substr(start, pos - start));
        start = pos + separator.size();
    }
    return static_cast<int>(list.size());
}
