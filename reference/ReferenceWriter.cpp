// ReferenceWriter: the CGATS.17 writer of references (see ReferenceWriter.h).
//
// Numbers are formatted here, independent of the C locale, so a desktop with a decimal
// comma still writes "12.5"; the IT8 object only stores the texts.
#include "ReferenceWriter.h"

#include "DecimalText.h"
#include "EmptyPositions.h"
#include "FileOperations.h"
#include "GFileFormatTool.h"
#include "LcmsSupport.h"
#include "ReferenceFileData.h"
#include "StringUtil.h"

#include <lcms2.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace
{
const char* const kDefaultLayoutName = GFileFormatTool::kHorizontalDefault;

// The first message lcms2 logs while this thread writes a file, kept for the reason of a
// failure instead of going to lcms2's default log.
thread_local std::string* t_lcmsMessage = nullptr;

void KeepLcmsMessage(cmsContext, cmsUInt32Number, const char* text)
{
    if (t_lcmsMessage && t_lcmsMessage->empty() && text)
        *t_lcmsMessage = text;
}

struct WriterScope
{
    cmsContext context = nullptr;
    cmsHANDLE it8 = nullptr;
    std::string lcmsMessage;
    WriterScope() { t_lcmsMessage = &lcmsMessage; }
    WriterScope(const WriterScope&) = delete;
    WriterScope& operator=(const WriterScope&) = delete;
    ~WriterScope()
    {
        t_lcmsMessage = nullptr;
        if (it8)
            cmsIT8Free(it8);
        if (context)
            cmsDeleteContext(context);
    }
};

// CGATS has no marker for a missing value: an unset (NaN) value is written as 0.
std::string FormatNumber(double v, std::chars_format format, int precision)
{
    if (!std::isfinite(v))
        v = 0.0;
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, v, format, precision);
    if (result.ec != std::errc())
        return "0";
    return std::string(buf, result.ptr);
}

std::string Fixed(double v, int decimals)
{
    const std::string text = DecimalText::Fixed(std::isfinite(v) ? v : 0.0, decimals);
    return text.empty() ? "0" : text;
}
// The IT8 writer's default number format ("%.10g").
std::string Default(double v) { return FormatNumber(v, std::chars_format::general, 10); }
std::string G6(double v) { return FormatNumber(v, std::chars_format::general, 6); }

using StringUtil::Trim;

// A name as a data cell the parser reads back intact: no tabs, line ends or quotes inside,
// and always quoted, since lcms2 2.14 and 2.15 misread unquoted names that start with a
// digit ("1A4"; upstream issue mm2/Little-CMS#397). The files are read by programs on such
// versions, so they are quoted whatever the library here does. Names with blanks are
// quoted by the IT8 writer itself.
std::string NameCell(const char* name)
{
    std::string s(name ? name : "");
    if (s.empty())
        return s;
    bool blank = false;
    for (char& c : s) {
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
        if (c == '"')
            c = '\'';
        blank = blank || c == ' ';
    }
    return blank ? s : "\"" + s + "\"";
}

// A value read with its quotes that can be stored as it was: one quoted text.
bool IsQuotedText(const std::string& s)
{
    return s.size() >= 2 && s.front() == '"' && s.back() == '"' && s.find('"', 1) == s.size() - 1;
}

enum class FieldKind
{
    Id,
    Name,
    LocX,
    LocY,
    Page,
    Rgb,
    Cmyk,
    Extra,
    Lab,
    Xyz,
    Gray
};

struct Field
{
    std::string name;
    FieldKind kind;
    int channel;   // component of RGB / CMYK / Lab / XYZ, or the extra channel
};

std::string NColorFieldName(const std::string& pattern, int total, int k)
{
    std::string prefix = pattern;
    const std::string count = std::to_string(total);
    for (std::size_t at = prefix.find("%1"); at != std::string::npos; at = prefix.find("%1", at + count.size()))
        prefix.replace(at, 2, count);
    return prefix + std::to_string(k);
}

std::vector<Field> BuildFields(const ReferenceFileData& d)
{
    std::vector<Field> fields;
    if (d.hasSampleID)
        fields.push_back({"SAMPLE_ID", FieldKind::Id, 0});
    if (d.hasSampleName)
        fields.push_back({"SAMPLE_NAME", FieldKind::Name, 0});
    if (d.hasLocation) {
        fields.push_back({"LOC_X", FieldKind::LocX, 0});
        fields.push_back({"LOC_Y", FieldKind::LocY, 0});
    }
    if (d.hasPage)
        fields.push_back({"PAGE", FieldKind::Page, 0});
    if (d.isRGB && d.saveRGB) {
        fields.push_back({"RGB_R", FieldKind::Rgb, 0});
        fields.push_back({"RGB_G", FieldKind::Rgb, 1});
        fields.push_back({"RGB_B", FieldKind::Rgb, 2});
    }
    const int n = std::clamp(d.extraChannelCount, 0, ReferenceFileData::kMaxChannels);
    const char* const cmykNames[4] = {"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"};
    if (d.isCMYK && d.saveCMYK && (n == 0 || !d.saveNColor)) {
        for (int i = 0; i < 4; ++i)
            fields.push_back({cmykNames[i], FieldKind::Cmyk, i});
    } else if (d.isCMYK && d.saveCMYK && d.saveNColor) {
        for (int i = 0; i < 4 + n; ++i) {
            const std::string name = NColorFieldName(d.nColorFieldPattern, 4 + n, i + 1);
            fields.push_back(i < 4 ? Field{name, FieldKind::Cmyk, i} : Field{name, FieldKind::Extra, i - 4});
        }
    } else if (!d.isCMYK && n >= 1 && d.saveNColor) {
        for (int i = 0; i < n; ++i)
            fields.push_back({NColorFieldName(d.nColorFieldPattern, n, i + 1), FieldKind::Extra, i});
    }
    if (d.hasLab && d.saveLab) {
        fields.push_back({"LAB_L", FieldKind::Lab, 0});
        fields.push_back({"LAB_A", FieldKind::Lab, 1});
        fields.push_back({"LAB_B", FieldKind::Lab, 2});
    }
    if (d.hasXYZ && d.saveXYZ) {
        fields.push_back({"XYZ_X", FieldKind::Xyz, 0});
        fields.push_back({"XYZ_Y", FieldKind::Xyz, 1});
        fields.push_back({"XYZ_Z", FieldKind::Xyz, 2});
    }
    if (d.hasGray && d.saveGray)
        fields.push_back({"GRAY", FieldKind::Gray, 0});
    return fields;
}

std::string Cell(const ReferenceFileSet& s, const Field& f)
{
    switch (f.kind) {
    case FieldKind::Id:
        return std::to_string(s.GetIndex());
    case FieldKind::Name:
        return NameCell(s.GetName());
    case FieldKind::LocX:
        return std::to_string(s.GetLoc_x());
    case FieldKind::LocY:
        return std::to_string(s.GetLoc_y());
    case FieldKind::Page:
        return std::to_string(s.GetPage());
    case FieldKind::Rgb:
        return Default(s.GetValuesRGB()[f.channel]);
    case FieldKind::Cmyk:
        return Fixed(s.GetValuesCMYK()[f.channel], 4);
    case FieldKind::Extra:
        return Default(s.GetValuesNColor()[f.channel]);
    case FieldKind::Lab:
        return Fixed(s.GetValuesLAB()[f.channel], 2);
    case FieldKind::Xyz:
        return Default(s.GetValuesXYZ()[f.channel]);
    case FieldKind::Gray:
        return Default(s.GetValueGRAY());
    }
    return std::string();
}

// `fillerIds`: the first and last sample ID of the filler rows, first > last without any;
// `framedPatches`: the rows that are the file's own sets inside a verification frame, -1
// without a frame.
bool SetProperties(ReferenceFileData& d, cmsHANDLE it8, int setCount, int fieldCount, std::pair<int, int> fillerIds,
                   int framedPatches)
{
    if (!cmsIT8SetSheetType(it8, "CGATS.17"))
        return false;
    const struct
    {
        const char* key;
        const char* text;
    } texts[] = {{"CREATED", d.created}, {"DESCRIPTOR", d.descriptor}, {"ORIGINATOR", d.originator}, {"TARGET", d.targetText}};
    for (const auto& t : texts) {
        if (t.text[0] && !cmsIT8SetPropertyStr(it8, t.key, CgatsPropertyText(t.text).c_str()))
            return false;
    }

    // One line per colorant. An ink whose colour is unknown (unset Lab, or no entry) keeps its
    // name and position in a line without values, so the file reads back with the same inks.
    const std::vector<std::string> colorants = d.GetColorantNames();
    if (!colorants.empty() && (!d.colorantLab.empty() || d.extraChannelCount > 0)) {
        for (std::size_t i = 0; i < colorants.size(); ++i) {
            const bool known = i < d.colorantLab.size() && d.colorantLab[i].L != 255.0;
            const std::string key = "ChannelInfo" + std::to_string(i);
            std::string value = CgatsPropertyText(colorants[i]) + ",Lab,";
            if (known) {
                const LabTriple& lab = d.colorantLab[i];
                value += G6(lab.L) + " " + G6(lab.a) + " " + G6(lab.b) + " ";
            }
            if (!cmsIT8SetPropertyStr(it8, key.c_str(), value.c_str()))
                return false;
        }
    }

    if (!cmsIT8SetPropertyDbl(it8, "NUMBER_OF_SETS", setCount) ||
        !cmsIT8SetPropertyDbl(it8, "NUMBER_OF_FIELDS", fieldCount) ||
        !cmsIT8SetPropertyDbl(it8, "LGOROWLENGTH", d.saveRowLength))
        return false;
    if (!d.sourceReference.empty() &&
        !cmsIT8SetPropertyStr(it8, "SOURCE_REFERENCE", CgatsPropertyText(d.sourceReference).c_str()))
        return false;
    if (fillerIds.first <= fillerIds.second &&
        !cmsIT8SetPropertyStr(it8, EmptyPositions::kKeyword,
                              EmptyPositions::RangeText(fillerIds.first, fillerIds.second).c_str()))
        return false;
    if (framedPatches >= 0 && !cmsIT8SetPropertyStr(it8, ReferenceFileData::kPatchesInsideFrameKeyword,
                                                    std::to_string(framedPatches).c_str()))
        return false;

    // Every PROCESSCOLOR_ID line is kept. The IT8 writer holds one value per key, so the
    // lines of one key go out as one uncooked value joined by line ends and the key.
    std::vector<std::pair<std::string, std::string>> processColors;   // key, value as written
    for (const std::string& line : d.headerLines) {
        if (line.compare(0, 15, "PROCESSCOLOR_ID") != 0)
            continue;
        const std::size_t tab = line.find('\t');
        const std::string key = Trim(line.substr(0, tab));
        const std::string value = tab == std::string::npos ? std::string() : Trim(line.substr(tab + 1));
        if (key.empty() || value.empty() || key.find(' ') != std::string::npos)
            continue;
        // A value read as one quoted text is stored as it was; any other is quoted so that a
        // text with blanks reads back as one value.
        const std::string written = IsQuotedText(value) ? value : "\"" + CgatsPropertyText(value) + "\"";
        const auto same = std::find_if(processColors.begin(), processColors.end(),
                                       [&key](const auto& p) { return p.first == key; });
        if (same == processColors.end())
            processColors.emplace_back(key, written);
        else
            same->second += "\n" + key + "\t" + written;
    }
    for (const auto& [key, value] : processColors) {
        if (!cmsIT8SetPropertyUncooked(it8, key.c_str(), value.c_str()))
            return false;
    }
    return true;
}

void FillFiller(ReferenceFileData& d, ReferenceFileSet& filler, int position, int id)
{
    if (d.isRGB) {
        const double white[3] = {255.0, 255.0, 255.0};
        filler.SetRGB(white);
    }
    if (d.isCMYK) {
        const double paper[4] = {0.0, 0.0, 0.0, 0.0};
        filler.SetCMYK(paper);
    }
    if (d.extraChannelCount > 0) {
        const double zeros[ReferenceFileData::kMaxChannels] = {};
        filler.SetNColor(zeros);
    }
    const long columns = d.setColumns;
    const long perPage = (d.setColumns > 0 && d.setRows > 0) ? columns * d.setRows : 0;
    int page = 0;
    int row = 0;
    int column = position;
    if (perPage > 0) {
        page = static_cast<int>(position / perPage);
        const long p = position % perPage;
        row = static_cast<int>(p / columns);
        column = static_cast<int>(p % columns);
    }
    filler.SetPage(page + 1);
    filler.SetName(d.SetName(position, page).c_str());
    const int xy[2] = {row, column};
    filler.SetLocation(xy);
    filler.SetID(id);
}
}   // namespace

bool WriteReferenceFile(ReferenceFileData& data, void* userData, const char* path, bool findByIndex, std::string* reason)
{
    WriterScope writer;
    // Why the file is not written, with lcms2's own message where it gave one.
    auto fail = [&writer, reason](const std::string& why) {
        if (reason)
            *reason = writer.lcmsMessage.empty() ? why : why + " (" + writer.lcmsMessage + ")";
        return false;
    };
    if (!path || !*path)
        return fail("no file name");
    writer.context = CreateLcmsContext(userData);
    if (!writer.context)
        return fail("the colour library cannot make a context");
    cmsSetLogErrorHandlerTHR(writer.context, KeepLcmsMessage);
    writer.it8 = cmsIT8Alloc(writer.context);
    if (!writer.it8)
        return fail("the colour library cannot make a CGATS table");
    cmsHANDLE it8 = writer.it8;

    // NUMBER_OF_FIELDS is the count of the fields declared below, so the header and the
    // data format can never disagree.
    const std::vector<Field> fields = BuildFields(data);
    // Every printed position is written, up to the last one that holds a set: a page filled
    // column by column can leave empty positions (written as fillers) before its last
    // printed patch.
    int setCount = data.GetSetCount();
    for (int q = static_cast<int>(data.printOrder.size()) - 1; q >= setCount; --q) {
        if (data.printOrder[static_cast<std::size_t>(q)] >= 0) {
            setCount = q + 1;
            break;
        }
    }
    if (setCount > 0 && fields.empty())
        return fail("the reference has no values to write for its sets");

    // The set of every position; null where the position is empty.
    const std::vector<int32_t>& order = data.printOrder;
    std::vector<ReferenceFileSet*> rowSets(static_cast<std::size_t>(std::max(setCount, 0)), nullptr);
    for (int q = 0; q < setCount; ++q) {
        int index = q;
        if (!order.empty())
            index = q < static_cast<int>(order.size()) ? order[static_cast<std::size_t>(q)] : -1;
        ReferenceFileSet* set = nullptr;
        if (index >= 0 && index < data.GetSetCount()) {
            if (findByIndex)
                set = data.FindSetByIndex(index + 1);
            else if (data.arrangeByLayout && data.lgoRowLength != 0 && !data.verificationFrame)
                set = data.GetFileSetByFormat(true, static_cast<unsigned int>(index), kDefaultLayoutName);
            else
                set = data.GetSet(index);   // with a frame, the print order holds list positions
        }
        rowSets[static_cast<std::size_t>(q)] = set;
    }
    // A set without an ID of its own (a verification patch) takes its position's number
    // unless a set has that ID already; filler IDs follow the largest ID, so no ID is used
    // twice, and the header names their range for the readers that must tell them from the
    // patches.
    std::set<long> usedIds;
    long largestId = 0;
    int fillers = 0;
    for (const ReferenceFileSet* set : rowSets) {
        if (!set)
            ++fillers;
        else if (set->GetIndex() != -1) {
            usedIds.insert(set->GetIndex());
            largestId = std::max<long>(largestId, set->GetIndex());
        }
    }
    for (int q = 0; q < setCount; ++q) {
        ReferenceFileSet* set = rowSets[static_cast<std::size_t>(q)];
        if (!set || set->GetIndex() != -1)
            continue;
        long id = q + 1;
        if (usedIds.count(id))
            id = largestId + 1;
        if (id > INT_MAX)
            return fail("the sample IDs run past the largest whole number");
        set->SetID(static_cast<int>(id));
        usedIds.insert(id);
        largestId = std::max(largestId, id);
    }
    if (fillers > 0 && !data.hasSampleID)
        return fail("the empty positions need a SAMPLE_ID field to be told from the patches");
    if (fillers > 0 && largestId + fillers > INT_MAX)
        return fail("the sample IDs run past the largest whole number");
    const std::pair<int, int> fillerIds{static_cast<int>(largestId + 1), static_cast<int>(largestId + fillers)};

    int framedPatches = -1;
    if (data.verificationFrame) {
        framedPatches = 0;
        for (const ReferenceFileSet* set : rowSets)
            framedPatches += set && !set->IsVerification() ? 1 : 0;
    }
    if (!SetProperties(data, it8, setCount, static_cast<int>(fields.size()), fillerIds, framedPatches))
        return fail("a header line cannot be set");
    cmsIT8DefineDblFormat(it8, "%.10g");
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!cmsIT8SetDataFormat(it8, static_cast<int>(i), fields[i].name.c_str()))
            return fail("the field " + fields[i].name + " cannot be declared");
    }

    int nextFillerId = fillerIds.first;
    for (int q = 0; q < setCount; ++q) {
        ReferenceFileSet* set = rowSets[static_cast<std::size_t>(q)];
        ReferenceFileSet filler(&data, -1, false);
        if (!set) {
            FillFiller(data, filler, q, nextFillerId++);
            set = &filler;
        }
        for (std::size_t c = 0; c < fields.size(); ++c) {
            const std::string cell = Cell(*set, fields[c]);
            // An empty name stays an empty cell, which the IT8 writer writes as "".
            if (cell.empty())
                continue;
            if (!cmsIT8SetDataRowCol(it8, q, static_cast<int>(c), cell.c_str()))
                return fail("row " + std::to_string(q + 1) + ", field " + fields[c].name + " cannot be set");
        }
    }

    auto systemFailure = [&fail](int code) { return fail(std::strerror(code)); };
    const std::string target = FileOperations::ReplacementTarget(path);
    std::string temp;
    const int fd = FileOperations::CreateSiblingTemp(target, temp);
    if (fd < 0)
        return systemFailure(errno);
    ::close(fd);
    errno = 0;
    if (!cmsIT8SaveToFile(it8, temp.c_str())) {
        const int code = errno != 0 ? errno : EIO;
        ::unlink(temp.c_str());
        return systemFailure(code);
    }
    if (!FileOperations::CommitTemp(temp, target))
        return systemFailure(errno != 0 ? errno : EIO);
    return true;
}

std::string CgatsPropertyText(std::string s)
{
    for (char& c : s) {
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
        if (c == '"')
            c = '\'';
    }
    return s;
}
