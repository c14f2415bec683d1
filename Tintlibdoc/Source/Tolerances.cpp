// TolerancesData: the tolerance keys and the reader of tolerance XML files.
#include "Tolerances.h"

#include "FileOperations.h"
#include "StringUtil.h"
#include "XmlLimits.h"

#include <tinyxml2.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <new>

namespace
{
// A tolerance file is a few kilobytes; anything far larger is not one.
constexpr std::streamoff kMaxFileBytes = 16 * 1024 * 1024;

// Exactly kKeyCount entries, in the order the fields are declared. setAll and LoadFromXML walk
// only this table, so a limit needs both a field and an entry here, or it is neither initialised
// nor read.
const TolerancesData::Key kKeys[TolerancesData::kKeyCount] = {
    {"averageTotalError", &TolerancesData::averageTotalError},
    {"maximumTotalError", &TolerancesData::maximumTotalError},
    {"primaryColorsTotalError", &TolerancesData::primaryColorsTotalError},
    {"paperWhiteTotalError", &TolerancesData::paperWhiteTotalError},
    {"grayBalanceError", &TolerancesData::grayBalanceError},
    {"deviationBest90Error", &TolerancesData::deviationBest90Error},
    {"grayBalanceIDEASpecialError", &TolerancesData::grayBalanceIDEASpecialError},
    {"paperWhiteTotalLError", &TolerancesData::paperWhiteTotalLError},
    {"paperWhiteTotalaError", &TolerancesData::paperWhiteTotalaError},
    {"paperWhiteTotalbError", &TolerancesData::paperWhiteTotalbError},
    {"averageWDeltaLstarError", &TolerancesData::averageWDeltaLstarError},
    {"maximumWDeltaLstarError", &TolerancesData::maximumWDeltaLstarError},
    {"averageWDeltaChError", &TolerancesData::averageWDeltaChError},
    {"maximumWDeltaChError", &TolerancesData::maximumWDeltaChError},
    {"blackColorTotalError", &TolerancesData::blackColorTotalError},
    {"secondaryColorsTotalError", &TolerancesData::secondaryColorsTotalError},
    {"deviationTotalError", &TolerancesData::deviationTotalError},
    {"cp_paperWhiteTotalError", &TolerancesData::cp_paperWhiteTotalError},
    {"cp_maximumTotalError", &TolerancesData::cp_maximumTotalError},
    {"cp_averageTotalError", &TolerancesData::cp_averageTotalError},
    {"cp_grayBalanceError", &TolerancesData::cp_grayBalanceError},
    {"cp_averageGrayBalanceError", &TolerancesData::cp_averageGrayBalanceError},
    {"cp_primaryColorsTotalError", &TolerancesData::cp_primaryColorsTotalError},
    {"cp_primaryColorsDeltaHTotalError", &TolerancesData::cp_primaryColorsDeltaHTotalError},
    {"vp_paperWhiteTotalError", &TolerancesData::vp_paperWhiteTotalError},
    {"vp_averageNoBoundaryColorsError", &TolerancesData::vp_averageNoBoundaryColorsError},
    {"vp_95thPercentileNoBoundaryColors", &TolerancesData::vp_95thPercentileNoBoundaryColors},
    {"vp_grayBalanceError", &TolerancesData::vp_grayBalanceError},
    {"vp_averageGrayBalanceError", &TolerancesData::vp_averageGrayBalanceError},
    {"ma_paperWhiteTotalError", &TolerancesData::ma_paperWhiteTotalError},
    {"ma_averageTotalError", &TolerancesData::ma_averageTotalError},
    {"ma_maximumTotalError", &TolerancesData::ma_maximumTotalError},
    {"ma_95thPercentile", &TolerancesData::ma_95thPercentile},
    {"ma_grayBalanceError", &TolerancesData::ma_grayBalanceError},
    {"mr_averageTotalError", &TolerancesData::mr_averageTotalError},
    {"mr_95thPercentile", &TolerancesData::mr_95thPercentile},
    {"mr_grayBalanceError", &TolerancesData::mr_grayBalanceError},
    {"mr_whitepoint", &TolerancesData::mr_whitepoint},
    {"mr_blackpoint", &TolerancesData::mr_blackpoint},
};

// Start and end of the number candidate: blanks and one "+" skipped.
bool NumberSpan(const char* text, const char*& begin, const char*& end)
{
    // An element without text hands in null, which is no number.
    if (text == nullptr)
        return false;
    while (StringUtil::IsSpace(*text))
        ++text;
    // A single "+" is dropped only when no second sign follows it. "+-1" and "++1" keep the "+",
    // which from_chars then rejects.
    if (*text == '+' && text[1] != '-' && text[1] != '+')
        ++text;
    begin = text;
    // The span runs to the end of the string. from_chars stops at the first character that is not
    // part of the number, so "2.5 dE" reads as 2.5.
    end = text + std::strlen(text);
    // A text of blanks only leaves an empty span and gives false.
    return begin != end;
}

bool ReadFile(const std::string& path, std::string& bytes)
{
    // Only a regular file: a device or a pipe would never end or never open.
    return FileOperations::ReadWholeFile(path.c_str(), bytes, static_cast<std::size_t>(kMaxFileBytes));
}

// Offset of the first "<" that does not open a declaration ("<?", "<!"); each declaration
// is skipped up to the end of its line.
size_t DocumentStart(const std::string& text)
{
    // Example: "<?xml ...?>\n<settings>" yields the offset of "<settings>". A "<" that is the last
    // byte ends the loop and is returned as the start.
    size_t pos = text.find('<');
    while (pos != std::string::npos && pos + 1 < text.size() && (text[pos + 1] == '?' || text[pos + 1] == '!'))
    {
        const size_t lineEnd = text.find('\n', pos);
        // A declaration with no line end after it leaves no document start, so the load fails.
        if (lineEnd == std::string::npos)
            return std::string::npos;
        // The search resumes after the newline, so anything that follows a declaration on its own
        // line is skipped with it. The root element must therefore begin on a later line.
        pos = text.find('<', lineEnd);
    }
    return pos;
}
}  // namespace

bool ToleranceNumbers::ReadInt(const char* text, int& value)
{
    const char* begin;
    const char* end;
    if (!NumberSpan(text, begin, end))
        return false;
    int parsed = 0;
    // Base 10 only. Overflow gives result_out_of_range, and "3x" reads as 3 because the end
    // pointer is not checked.
    const auto result = std::from_chars(begin, end, parsed, 10);
    if (result.ec != std::errc())
        return false;
    value = parsed;
    return true;
}

bool ToleranceNumbers::ReadFloat(const char* text, float& value)
{
    const char* begin;
    const char* end;
    if (!NumberSpan(text, begin, end))
        return false;
    float parsed = 0.0f;
    // The general format accepts "2.5" and "1e1" but not hexadecimal. Values beyond float range
    // fail as out of range, and "inf" or "nan", which from_chars accepts, are rejected by the
    // isfinite test.
    const auto result = std::from_chars(begin, end, parsed, std::chars_format::general);
    if (result.ec != std::errc() || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

// Every limit starts at `value`. The formula keeps its eCIEDE2000 default and reportTypes starts
// empty.
TolerancesData::TolerancesData(float value) { setAll(value); }

const TolerancesData::Key* TolerancesData::Keys() { return kKeys; }

void TolerancesData::setAll(float value)
{
    // Each entry's pointer-to-member selects the field of this object to assign.
    for (const Key& key : kKeys)
        this->*key.field = value;
}

// Goes through setAll, so only the kKeyCount limits change.
void TolerancesData::resetAtributes() { setAll(0.0f); }

bool TolerancesData::LoadFromXML(const std::string& path, std::string* reason)
{
    try
    {
        std::string bytes;
        // These failures (unreadable file, or larger than 16 MiB) leave `reason` untouched.
        if (!ReadFile(path, bytes))
            return false;
        // Also rejects a file with no element at all: one with no "<", or with declarations only.
        const size_t start = DocumentStart(bytes);
        if (start == std::string::npos)
            return false;
        // The limits are checked on the whole byte string, declarations included. This is the only
        // failure that fills `reason`.
        if (std::string shape = XmlLimits::Check(bytes); !shape.empty())
        {
            if (reason)
                *reason = std::move(shape);
            return false;
        }

        // Whitespace is preserved, so element texts keep their surrounding blanks. NumberSpan
        // skips the leading ones.
        tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
        if (doc.Parse(bytes.data() + start, bytes.size() - start) != tinyxml2::XML_SUCCESS)
            return false;
        // The root must be a top-level element named "settings".
        const tinyxml2::XMLElement* settings = doc.FirstChildElement("settings");
        if (settings == nullptr)
            return false;

        // Report types are added to the set and are not cleared first. Duplicates collapse, and an
        // element without text adds "".
        for (const tinyxml2::XMLElement* e = settings->FirstChildElement("reportType"); e != nullptr;
             e = e->NextSiblingElement("reportType"))
        {
            const char* text = e->GetText();
            reportTypes.insert(text != nullptr ? text : "");
        }
        // The test runs after insertion, so it fails only when neither this file nor an earlier
        // load supplied a report type.
        if (reportTypes.empty())
            return false;

        const tinyxml2::XMLElement* formula = settings->FirstChildElement("colorDistanceFormula");
        if (formula == nullptr)
            return false;
        // An unreadable formula text leaves the current value, the default or an earlier one, and
        // does not fail the load. The number is not checked against the formula enum.
        ToleranceNumbers::ReadInt(formula->GetText(), colorDistanceFormula);

        // Only the first element of each name counts. A missing or unreadable value keeps the
        // field as it was.
        for (const Key& key : kKeys)
        {
            const tinyxml2::XMLElement* e = settings->FirstChildElement(key.name);
            if (e != nullptr)
                ToleranceNumbers::ReadFloat(e->GetText(), this->*key.field);
        }
        return true;
    }
    catch (const std::bad_alloc&)
    {
        // Only allocation failure is caught here; fields changed before it keep their new values.
        return false;
    }
}
