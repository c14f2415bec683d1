// Utils: folder names, path helpers and the text splitter.
#include "Utils.h"

#include <cmath>
#include <cstdio>

const char* const Utils::REFERENCES = "References";
const char* const Utils::DOCREFERENCES = "DOCReferences";
const char* const Utils::TOLERANCES = "Tolerances";

std::string Utils::appVersion;

std::string Utils::GetReferencesPathRelatedToDOCFolder(const std::string&, const std::string& docFolder)
{
    // The folder is joined with "/" as given: an empty docFolder gives "/References", and a
    // trailing slash gives a double slash.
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
    // Example: "a||" at "|" gives "a", "" and "", a count of 3. An empty text gives one empty
    // piece.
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
        // Skipping the whole separator keeps a multi-character separator such as "::" from
        // matching overlapped.
        start = pos + separator.size();
    }
    return static_cast<int>(list.size());
}

std::string Utils::ImplausibleColourValue(const double* lab, const double* spectrum, int spectralCount)
{
    // NaN and infinity fail isfinite. Any magnitude above 1000, in either sign, also fails.
    auto faulty = [](double v) { return !std::isfinite(v) || std::fabs(v) > LARGEST_COLOUR_VALUE; };
    auto text = [](const std::string& what, double v) {
        char number[64];
        // %g keeps six significant digits: 1e308 prints as "1e+308".
        std::snprintf(number, sizeof number, "%g", v);
        return what + " = " + number;
    };
    static const char* const kLab[3] = {"L*", "a*", "b*"};
    // The Lab triple is checked first, so a bad L* is reported before any spectral value. A null
    // array is skipped.
    for (int k = 0; lab != nullptr && k < 3; ++k)
        if (faulty(lab[k]))
            return text(kLab[k], lab[k]);
    for (int k = 0; spectrum != nullptr && k < spectralCount; ++k)
        if (faulty(spectrum[k]))
            return text("the spectral value at " + std::to_string(380 + 10 * k) + " nm", spectrum[k]);
    return "";
}
