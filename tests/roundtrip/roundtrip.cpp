// Print, measure, report, end to end, with the instrument simulated from its own side.
//
// Tessaro's batch mode (the window's own save flow) saves DOC targets of several shapes (a
// last row, column or page that is not full, strips of one row, single columns, several
// pages; CMYK and RGB) for every combination of the order options. The harness knows a
// target only by what was printed: the saved reference, one row per position of the pages
// in printed order, row by row over the pages, a position without a patch holding paper
// values. Before anything is measured it checks that every input patch is printed exactly
// once.
//
// Two instruments walk the pages in each named layout's reading order, written out here on
// their own (rows or columns first, from the left or from the right, page after page): one
// reads the printed patches only, the other every cell, blank paper included. A printed
// patch reads as its reference Lab plus an error of its own, so no mis-pairing can cancel
// out; some patches are left without a colour. A job is written with or without PATCH
// lines, the measurement's patches named as the chart names them or not, the DOC reference
// in printed order or in the layout's order, and Tintora_Generate_Xml_DocReport is called.
// Every report line must belong to one printed patch (its name, reference and measurement),
// every printed patch must appear once, the Delta E of each must equal an independent
// implementation of the job's formula, the unmeasured patches must be listed, and the
// statistics are recomputed here. "Agfa ColorTune" places by the PATCH lines and must
// refuse a measurement without them.
//
// Usage: roundtrip <Tessaro executable> <work folder>. Prints one line per target and per
// failing case, and exits non-zero when any case fails.
#include "IndependentDeltaE.h"
#include "Tintlibdoc.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace fs = std::filesystem;

namespace
{
struct Lab
{
    double L = 0, a = 0, b = 0;
};

// The reading orders as the instruments' programs describe them: rows or columns first,
// from the left or from the right; "Agfa ColorTune" locates every patch itself.
struct Order
{
    const char* name;
    bool vertical;
    bool rightToLeft;
    bool located;
};
const Order kOrders[] = {
    {"default", false, false, false},
    {"QUORVANE - Horizontal (default)", false, false, false},
    {"QUORVANE - Horizontal (right left)", false, true, false},
    {"QUORVANE - Vertical (left - right), ProfileMaker Reference File", true, false, false},
    {"QUORVANE - Vertical (right - left)", true, true, false},
    {"MonacoPROFILER", true, false, false},
    {"MonacoProfiler (default, Vertical left - right)", true, false, false},
    {"MonacoProfiler (Horizontal right - left)", false, true, false},
    {"Curve2", false, true, false},
    {"QUORVANE Density", false, false, false},
    {"Onyx", false, false, false},
    {"ColorGATE", false, false, false},
    {"Scanvec Amiable", false, false, false},
    {"ColorBurst", false, false, false},
    {"Roland VersaWorks", false, false, false},
    {"DURST_DENSTEST", false, false, false},
    {"GMG_Color", false, false, false},
    {"DuPont Cromanet CS", false, false, false},
    {"Ergosoft PosterPrint V9", false, false, false},
    {"Mimaki RasterLink", false, false, false},
    {"Mimaki Profiling", false, false, false},
    {"Bodoni Systems pressSIGN", false, false, false},
    {"Agfa ColorTune", false, false, true},
};

const Lab kPaper{95.0, 0.5, -2.5};

struct Cell
{
    int strip = 0, row = 0, column = 0;
    bool operator<(const Cell& o) const
    {
        return strip != o.strip ? strip < o.strip : row != o.row ? row < o.row : column < o.column;
    }
};

// Cell of reading position k on pages of w x h: a page is read whole before the next.
Cell CellAt(const Order& order, int k, int w, int h)
{
    const int within = k % (w * h);
    const int row = order.vertical ? within % h : within / w;
    int column = order.vertical ? within / h : within % w;
    if (order.rightToLeft)
        column = w - 1 - column;
    return {k / (w * h), row, column};
}

// "2B13": page, spreadsheet row letters, column, all from 1.
std::string CellName(const Cell& c)
{
    std::string letters;
    for (int n = c.row + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return std::to_string(c.strip + 1) + letters + std::to_string(c.column + 1);
}

std::string Fixed(double v, int decimals = 2)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Tokens(const std::string& line)
{
    std::vector<std::string> out;
    std::string t;
    bool quoted = false;
    for (char ch : line) {
        if (ch == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && (ch == ' ' || ch == '\t')) {
            if (!t.empty())
                out.push_back(t);
            t.clear();
        } else {
            t += ch;
        }
    }
    if (!t.empty())
        out.push_back(t);
    return out;
}

// ---------------------------------------------------------------------------------------
// Targets

struct Shape
{
    const char* what;
    int sets;
    const char* patchCount;   // Tessaro's --patch-count
    bool rgb;
};
// Every shape leaves the last row, column or page short in some order.
const Shape kShapes[] = {
    {"10 on 4x3", 10, "4x3", false},        // one page: a short last row, or a short last column
    {"25 on 4x3", 25, "4x3", false},        // three pages, the last holding one patch
    {"10 on strips of 7", 10, "7x1", false},  // pages of one row, the last holding three
    {"12 on a column of 5", 12, "1x5", false},  // pages of one column, the last holding two
    {"20 RGB on 3x3", 20, "3x3", true},     // three pages, the last holding two
};

struct Options
{
    bool column, flipH, flipV, random, readVertically;
};

std::string Describe(const Shape& shape, const Options& o)
{
    std::string flags;
    for (auto [on, text] : {std::pair<bool, const char*>{o.flipH, "flipH"}, {o.flipV, "flipV"}, {o.random, "random"},
                            {o.readVertically, "readV"}})
        if (on)
            flags += std::string(flags.empty() ? "" : "+") + text;
    return std::string(shape.what) + ", " + (o.column ? "column" : "row") + " " + (flags.empty() ? "-" : flags);
}

// The device values of input patch i, as the saved reference writes them.
std::string DeviceKey(const std::vector<double>& v)
{
    std::string key;
    for (double x : v)
        key += Fixed(x, 3) + " ";
    return key;
}

struct InputPatch
{
    std::vector<double> device;
    Lab lab;
};

// n patches, each with device values of its own (never paper) and a Lab, five to a row.
std::vector<InputPatch> WriteInputReference(const fs::path& path, int n, bool rgb)
{
    std::vector<InputPatch> patches;
    std::ostringstream s;
    s << "CGATS.17\nDESCRIPTOR\t\"RoundTrip\"\nNUMBER_OF_SETS\t" << n << "\nNUMBER_OF_FIELDS\t"
      << (rgb ? 8 : 9) << "\nLGOROWLENGTH\t5\nBEGIN_DATA_FORMAT\n SAMPLE_ID\tSAMPLE_NAME\t"
      << (rgb ? "RGB_R\tRGB_G\tRGB_B" : "CMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K") << "\tLAB_L\tLAB_A\tLAB_B\nEND_DATA_FORMAT\nBEGIN_DATA\n";
    for (int i = 0; i < n; ++i) {
        InputPatch p;
        if (rgb)
            p.device = {5.0 + 9 * i, double((37 * i) % 250), double((101 * i + 7) % 250)};
        else
            p.device = {3.0 + 3 * i, double(2 + (7 * i) % 90), double(5 + (11 * i) % 80), double((5 * i) % 40)};
        p.lab = {25.0 + (37 * i) % 65, -30.0 + (13 * i) % 60, -35.0 + (29 * i) % 70};
        s << ' ' << i + 1 << "\t\"S" << i + 1 << "\"";
        for (double v : p.device)
            s << '\t' << Fixed(v, 4);
        s << '\t' << Fixed(p.lab.L) << '\t' << Fixed(p.lab.a) << '\t' << Fixed(p.lab.b) << '\n';
        patches.push_back(p);
    }
    s << "END_DATA\n";
    Write(path, s.str());
    return patches;
}

// One row of the saved reference.
struct SavedRow
{
    std::string id, name;
    std::vector<double> device;
    int input = -1;   // the input patch printed there; -1 for paper
};

struct Target
{
    fs::path docFolder;
    std::string name;
    bool rgb = false;
    int w = 0, h = 0, pages = 0;
    std::vector<SavedRow> rows;        // in printed order
    std::vector<InputPatch> inputs;
    std::string error;

    int Printed() const
    {
        return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const SavedRow& r) { return r.input >= 0; }));
    }
    // The saved row printed at `cell`; null for a cell beyond the rows.
    const SavedRow* RowAt(const Cell& c) const
    {
        const long q = (static_cast<long>(c.strip) * h + c.row) * w + c.column;
        return q < static_cast<long>(rows.size()) ? &rows[static_cast<std::size_t>(q)] : nullptr;
    }
};

// Reads back the saved reference: the data format names the fields, every row is one
// position of the pages.
bool ReadSavedReference(Target& t, const std::string& text)
{
    std::istringstream lines(text);
    bool data = false;
    std::vector<std::string> format;
    const std::vector<std::string> deviceFields =
        t.rgb ? std::vector<std::string>{"RGB_R", "RGB_G", "RGB_B"}
              : std::vector<std::string>{"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"};
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("BEGIN_DATA_FORMAT", 0) == 0) {
            std::getline(lines, line);
            format = Tokens(line);
            continue;
        }
        if (line.rfind("BEGIN_DATA", 0) == 0) {
            data = true;
            continue;
        }
        if (line.rfind("END_DATA", 0) == 0)
            data = false;
        if (!data)
            continue;
        const std::vector<std::string> v = Tokens(line);
        if (v.size() != format.size()) {
            t.error = "saved reference row has " + std::to_string(v.size()) + " values: " + line;
            return false;
        }
        std::map<std::string, std::string> f;
        for (std::size_t i = 0; i < v.size(); ++i)
            f[format[i]] = v[i];
        SavedRow row;
        row.id = f["SAMPLE_ID"];
        row.name = f["SAMPLE_NAME"];
        for (const std::string& field : deviceFields)
            row.device.push_back(std::atof(f[field].c_str()));
        t.rows.push_back(row);
    }
    return !t.rows.empty();
}

// Saves the target with Tessaro and reads back what was printed where.
Target MakeTarget(const std::string& tessaro, const fs::path& work, const Shape& shape, const Options& o, int index)
{
    Target t;
    t.name = "RT" + std::to_string(index);
    t.rgb = shape.rgb;
    const fs::path input = work / ("input" + std::to_string(index) + ".ref");
    t.inputs = WriteInputReference(input, shape.sets, shape.rgb);
    const fs::path appData = work / "suite";
    const fs::path log = work / (t.name + ".log");
    std::string command = "\"" + tessaro + "\" --batch --reference \"" + input.string() +
                          "\" --mode advanced --patch-count " + shape.patchCount + " --module doc --dpi 10 --target-name " +
                          t.name + " --overwrite --out \"" + appData.string() + "\" --order " +
                          (o.column ? "column" : "row");
    if (o.flipH)
        command += " --flip-horizontal";
    if (o.flipV)
        command += " --flip-vertical";
    if (o.random)
        command += " --random";
    if (o.readVertically)
        command += " --read-vertically";
    command += " > \"" + log.string() + "\" 2>&1";
    // The small grids lie below the instrument's minimum target size: Tessaro saves them
    // and exits 3 ("saved with validation errors"), which is as good as 0 here.
    const int status = std::system(command.c_str());
    if (status == -1 || !WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 3)) {
        t.error = "Tessaro failed: " + Read(log);
        return t;
    }
    // "Patches: 4x3 per page, ..., 3 page(s)"
    const std::string text = Read(log);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Patches: ", 0) == 0) {
            std::sscanf(line.c_str(), "Patches: %dx%d per page", &t.w, &t.h);
            const std::size_t at = line.find(" page(s)");
            const std::size_t start = at == std::string::npos ? at : line.rfind(' ', at - 1);
            if (start != std::string::npos)
                t.pages = std::atoi(line.substr(start + 1, at - start - 1).c_str());
        }
    t.docFolder = appData / "DOC";
    if (t.w <= 0 || t.h <= 0 || t.pages <= 0) {
        t.error = "no grid in " + log.string();
        return t;
    }
    if (!ReadSavedReference(t, Read(t.docFolder / "References" / (t.name + ".ref"))))
        return t;

    // What the pages show: each position holds one input patch, or paper.
    std::map<std::string, int> inputOf;
    for (std::size_t i = 0; i < t.inputs.size(); ++i)
        inputOf[DeviceKey(t.inputs[i].device)] = static_cast<int>(i);
    const std::string paper = DeviceKey(t.rgb ? std::vector<double>{255, 255, 255} : std::vector<double>{0, 0, 0, 0});
    std::vector<int> timesPrinted(t.inputs.size(), 0);
    for (std::size_t q = 0; q < t.rows.size(); ++q) {
        SavedRow& row = t.rows[q];
        const std::string key = DeviceKey(row.device);
        const auto found = inputOf.find(key);
        if (found != inputOf.end()) {
            row.input = found->second;
            ++timesPrinted[static_cast<std::size_t>(found->second)];
        } else if (key != paper) {
            t.error = "position " + std::to_string(q + 1) + " prints device values of no input patch: " + key;
            return t;
        }
        if (static_cast<long>(q) >= static_cast<long>(t.w) * t.h * t.pages) {
            t.error = "the saved reference has more rows than the pages have positions";
            return t;
        }
    }
    for (std::size_t i = 0; i < timesPrinted.size(); ++i)
        if (timesPrinted[i] != 1) {
            t.error = "input patch " + std::to_string(i + 1) + " is printed " + std::to_string(timesPrinted[i]) + " times";
            return t;
        }
    std::set<std::string> ids;
    for (const SavedRow& row : t.rows)
        if (!ids.insert(row.id).second) {
            t.error = "the saved reference uses the sample ID " + row.id + " twice";
            return t;
        }
    return t;
}

// ---------------------------------------------------------------------------------------
// Measuring and reporting

std::vector<std::string> gMessages;
int Collect(const char* message)
{
    gMessages.emplace_back(message);
    return 0;
}

// One way of measuring and reporting a target.
struct Variant
{
    bool everyCell;      // the instrument reads every cell, blank paper included
    bool layoutDoc;      // the DOC reference lists the printed patches in the layout's order
    bool patchLines;     // the job carries a PATCH line per measured patch
    bool namedPatches;   // the measurement names its patches as the chart does
    bool leaveSomeOut;   // some printed patches are left without a colour
};
const Variant kVariants[] = {
    {false, false, true, true, true},
    {false, true, false, false, false},
    {true, false, false, true, true},
    {true, true, false, false, false},
};

// A patch's own error: it grows with the input index, so no two patches share one.
Lab ErrorOf(int input)
{
    const double d = 0.3 + 0.11 * input;
    return {d, -0.6 * d, 0.45 * d};
}

Lab Plus(const Lab& x, const Lab& y) { return {x.L + y.L, x.a + y.a, x.b + y.b}; }

const char* const kFormulaNames[] = {"CIE 1976", "CMC 1:1", "CMC 2:1", "CIE 1994", "CIEDE2000"};

void WriteTolerances(const fs::path& docFolder, int formula)
{
    Write(docFolder / "Tolerances" / ("RoundTrip" + std::to_string(formula) + ".xml"),
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings>\n<reportType>QUORVANE_DOC</reportType>\n"
          "<colorDistanceFormula>" +
              std::to_string(formula) +
              "</colorDistanceFormula>\n<averageTotalError>3.0</averageTotalError>\n"
              "<maximumTotalError>6.0</maximumTotalError>\n</settings>\n");
}

struct DocRow
{
    std::string id, name;
    std::vector<double> device;
    Lab lab;
};

std::string DocReferenceText(const Target& t, const std::vector<DocRow>& rows, const std::string& layout)
{
    std::ostringstream s;
    s << "CGATS.17\nDESCRIPTOR\t\"" << t.name << "\"\n";
    if (!layout.empty())
        s << "QUORVANE_INFO_DOC\t\"File_Format=" << layout << "\"\n";
    s << "NUMBER_OF_SETS\t" << rows.size() << "\nNUMBER_OF_FIELDS\t" << (t.rgb ? 8 : 9) << "\nLGOROWLENGTH\t" << t.w
      << "\nBEGIN_DATA_FORMAT\n SAMPLE_ID\tSAMPLE_NAME\t"
      << (t.rgb ? "RGB_R\tRGB_G\tRGB_B" : "CMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K")
      << "\tLAB_L\tLAB_A\tLAB_B\nEND_DATA_FORMAT\nBEGIN_DATA\n";
    for (const DocRow& row : rows) {
        s << ' ' << row.id << "\t\"" << row.name << "\"";
        for (double v : row.device)
            s << '\t' << Fixed(v, 4);
        s << '\t' << Fixed(row.lab.L) << '\t' << Fixed(row.lab.a) << '\t' << Fixed(row.lab.b) << '\n';
    }
    s << "END_DATA\n";
    return s.str();
}

std::string Text(const tinyxml2::XMLElement* parent, const char* name)
{
    const tinyxml2::XMLElement* e = parent ? parent->FirstChildElement(name) : nullptr;
    const char* t = e ? e->GetText() : nullptr;
    return t ? t : "";
}

// The k-th smallest value, k = trunc(0.95 n); -1 when k is 0.
double Quantile95(std::vector<double> values)
{
    const long k = static_cast<long>(static_cast<float>(values.size()) * 0.95f);
    if (k <= 0)
        return -1.0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(k - 1)];
}

struct CaseResult
{
    bool ok = true;
    std::string why;
    void Fail(const std::string& text)
    {
        if (ok)
            why = text;
        ok = false;
    }
};

// What the instrument read: the patch printed at a cell, measured or not.
struct Reading
{
    Cell cell;
    const SavedRow* row = nullptr;   // null for paper
    bool measured = true;
    Lab lab;
};

CaseResult RunCase(const Target& t, const Order& order, const Variant& v, int formula, const fs::path& work,
                   int caseIndex)
{
    CaseResult r;
    const int cells = t.w * t.h * t.pages;
    const int printed = t.Printed();

    // The instrument's walk over the pages in the layout's reading order.
    std::vector<Reading> readings;
    int printedSeen = 0;
    for (int k = 0; k < cells; ++k) {
        const Cell cell = CellAt(order, k, t.w, t.h);
        const SavedRow* row = t.RowAt(cell);
        if (row && row->input < 0)
            row = nullptr;
        if (!row && !v.everyCell)
            continue;
        Reading reading{cell, row, true, {}};
        if (row) {
            const int input = row->input;
            reading.lab = Plus(t.inputs[static_cast<std::size_t>(input)].lab, ErrorOf(input));
            reading.measured = !(v.leaveSomeOut && printedSeen % 7 == 3);
            ++printedSeen;
        } else {
            reading.lab = Plus(kPaper, ErrorOf(100 + k));
        }
        readings.push_back(reading);
    }

    // The measurement, in measuring order.
    std::ostringstream cxf;
    cxf << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cc:CxF xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\">\n"
           "<cc:Resources><cc:ObjectCollection>\n";
    for (std::size_t k = 0; k < readings.size(); ++k) {
        const Reading& m = readings[k];
        const std::string id =
            v.namedPatches ? (m.row ? m.row->name : CellName(m.cell)) : "M" + std::to_string(k + 1);
        cxf << "<cc:Object ObjectType=\"Target\" Name=\"" << id << "\" Id=\"" << id << "\"><cc:ColorValues>";
        if (m.measured)
            cxf << "<cc:ColorCIELab><cc:L>" << Fixed(m.lab.L, 6) << "</cc:L><cc:A>" << Fixed(m.lab.a, 6)
                << "</cc:A><cc:B>" << Fixed(m.lab.b, 6) << "</cc:B></cc:ColorCIELab>";
        cxf << "</cc:ColorValues></cc:Object>\n";
    }
    cxf << "</cc:ObjectCollection></cc:Resources>\n</cc:CxF>\n";
    const fs::path base = work / ("m" + std::to_string(caseIndex));
    Write(base.string() + ".cxf", cxf.str());

    // The DOC reference: the saved rows with their expected Lab, or the printed patches in
    // the layout's order with the layout named in its header.
    std::vector<DocRow> docRows;
    std::string docFile = t.name + ".ref";
    const bool layoutDoc = v.layoutDoc && !order.located;
    if (layoutDoc) {
        for (const Reading& m : readings)
            if (m.row)
                docRows.push_back({m.row->id, m.row->name, m.row->device, t.inputs[static_cast<std::size_t>(m.row->input)].lab});
        docFile = t.name + "_" + std::to_string(caseIndex) + ".desk.ref";
        Write(t.docFolder / "DOCReferences" / docFile, DocReferenceText(t, docRows, order.name));
    } else {
        for (const SavedRow& row : t.rows)
            docRows.push_back({row.id, row.name, row.device,
                               row.input >= 0 ? t.inputs[static_cast<std::size_t>(row.input)].lab : kPaper});
        Write(t.docFolder / "DOCReferences" / docFile, DocReferenceText(t, docRows, ""));
    }

    const bool patchLines = v.patchLines && !v.everyCell;
    std::ostringstream job;
    job << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Job>\n<Type>eDOCJob</Type>\n<ReferenceType>1</ReferenceType>\n"
        << "<DOCReferenceFile>DOCReferences/" << docFile << "</DOCReferenceFile>\n"
        << "<DOCSettingsFile>Tolerances/RoundTrip" << formula << ".xml</DOCSettingsFile>\n<DOCMediaType>1</DOCMediaType>\n"
        << "<DOCPrinter>Proof printer</DOCPrinter>\n<DOCMedia>Semi-matte 200</DOCMedia>\n"
        << "<DOCReportTemplate>QUORVANE_DOC</DOCReportTemplate>\n<TintoraTarget>TINTORA_MEASUREMENT 1\nLAYOUT "
        << order.name << "\nCHART_REFERENCE References/" << t.name << ".ref\nGRID " << t.w << ' ' << t.h << ' '
        << printed << ' ' << t.pages << "\n";
    if (patchLines)
        for (const Reading& m : readings)
            job << "PATCH " << m.cell.strip << ' ' << m.cell.row << ' ' << m.cell.column << ' ' << Fixed(m.lab.L, 4)
                << ' ' << Fixed(m.lab.a, 4) << ' ' << Fixed(m.lab.b, 4) << '\n';
    job << "END\n</TintoraTarget>\n</Job>\n";
    const fs::path jobPath = work / ("job" + std::to_string(caseIndex) + ".xml");
    Write(jobPath, job.str());

    gMessages.clear();
    fs::remove(base.string() + ".xml");
    const bool produced =
        Tintora_Generate_Xml_DocReport(jobPath.string().c_str(), base.string().c_str(), t.docFolder.string().c_str());
    if (order.located && !patchLines) {
        // Nothing tells where each patch was measured: no report.
        const std::string expected = "Measurement file is invalid. The layout \"Agfa ColorTune\" places every patch "
                                     "at its own cell, but the job's TintoraTarget has no PATCH lines and the "
                                     "measurement's patches carry no page and location.";
        if (produced || fs::exists(base.string() + ".xml"))
            r.Fail("a located layout without PATCH lines produced a report");
        else if (gMessages != std::vector<std::string>{expected})
            r.Fail("refused with \"" + (gMessages.empty() ? std::string() : gMessages.front()) + "\"");
        return r;
    }
    if (!produced) {
        r.Fail("no report: " + (gMessages.empty() ? std::string("(no message)") : gMessages.front()));
        return r;
    }

    tinyxml2::XMLDocument report;
    if (report.LoadFile((base.string() + ".xml").c_str()) != tinyxml2::XML_SUCCESS) {
        r.Fail("report does not parse");
        return r;
    }
    const tinyxml2::XMLElement* root = report.RootElement();
    const tinyxml2::XMLElement* all = root ? root->FirstChildElement("Measurements") : nullptr;

    // Every printed patch by its name.
    std::map<std::string, const Reading*> byName;
    for (const Reading& m : readings)
        if (m.row)
            byName[m.row->name] = &m;
    if (static_cast<int>(byName.size()) != printed)
        r.Fail("the instrument read " + std::to_string(byName.size()) + " printed patches of " + std::to_string(printed));

    std::vector<double> deltaE;
    std::set<std::string> seen;
    std::set<std::string> notMeasured;
    int lines = 0;
    for (const tinyxml2::XMLElement* m = all ? all->FirstChildElement("Measurement") : nullptr; m;
         m = m->NextSiblingElement("Measurement")) {
        ++lines;
        const char* nameAttribute = m->Attribute("Name");
        const std::string name = nameAttribute ? nameAttribute : "";
        const auto own = byName.find(name);
        if (own == byName.end()) {
            r.Fail("the report has a line \"" + name + "\", which names no printed patch");
            continue;
        }
        if (!seen.insert(name).second)
            r.Fail("patch " + name + " reported twice");
        const Reading& reading = *own->second;
        const Lab& ref = t.inputs[static_cast<std::size_t>(reading.row->input)].lab;
        if (Text(m, "Ref_L") != Fixed(ref.L) || Text(m, "Ref_a") != Fixed(ref.a) || Text(m, "Ref_b") != Fixed(ref.b))
            r.Fail("patch " + name + " shows reference " + Text(m, "Ref_L") + " " + Text(m, "Ref_a") + " " +
                   Text(m, "Ref_b") + ", its own is " + Fixed(ref.L) + " " + Fixed(ref.a) + " " + Fixed(ref.b));
        if (!reading.measured) {
            notMeasured.insert(name);
            if (!Text(m, "DeltaE").empty() || !Text(m, "L").empty() || Text(m, "WithinTolerance") != "Not calculated")
                r.Fail("unmeasured patch " + name + " shows a measurement");
            continue;
        }
        const Lab& lab = reading.lab;
        if (Text(m, "L") != Fixed(lab.L) || Text(m, "a") != Fixed(lab.a) || Text(m, "b") != Fixed(lab.b))
            r.Fail("patch " + name + " shows the measurement " + Text(m, "L") + " " + Text(m, "a") + " " + Text(m, "b") +
                   ", its own is " + Fixed(lab.L) + " " + Fixed(lab.a) + " " + Fixed(lab.b));
        const double expected = independent::DeltaE(formula, ref, lab);
        deltaE.push_back(expected);
        const std::string shown = Text(m, "DeltaE");
        if (shown.empty() || std::fabs(std::atof(shown.c_str()) - expected) > 0.005 + 1e-9)
            r.Fail("patch " + name + " shows Delta E " + shown + ", " + kFormulaNames[formula] + " gives " +
                   Fixed(expected, 4));
    }
    if (lines != printed || static_cast<int>(seen.size()) != printed)
        r.Fail("the report has " + std::to_string(lines) + " lines for " + std::to_string(printed) + " printed patches");

    // The patches that were not measured are listed, and counted.
    const tinyxml2::XMLElement* coverage = root ? root->FirstChildElement("MeasuredPatches") : nullptr;
    std::set<std::string> listed;
    for (const tinyxml2::XMLElement* e = coverage ? coverage->FirstChildElement("NotMeasured") : nullptr; e;
         e = e->NextSiblingElement("NotMeasured"))
        listed.insert(e->Attribute("Name") ? e->Attribute("Name") : "");
    if (!coverage || coverage->IntAttribute("Printed", -1) != printed ||
        coverage->IntAttribute("Measured", -1) != printed - static_cast<int>(notMeasured.size()) || listed != notMeasured)
        r.Fail("the report does not list the " + std::to_string(notMeasured.size()) + " unmeasured patches");

    double sum = 0.0, largest = 0.0;
    for (double d : deltaE) {
        sum += d;
        largest = std::max(largest, d);
    }
    const struct
    {
        const char* element;
        double expected;
    } statistics[] = {
        {"AverageTotal", deltaE.empty() ? -1.0 : sum / static_cast<double>(deltaE.size())},
        {"MaximumTotal", largest},
        {"Quantile95", Quantile95(deltaE)},
    };
    for (const auto& s : statistics) {
        const std::string shown = Text(root, s.element);
        const bool fits = s.expected == -1.0 ? shown.empty()
                                             : !shown.empty() && std::fabs(std::atof(shown.c_str()) - s.expected) <= 0.005 + 1e-9;
        if (!fits)
            r.Fail(std::string(s.element) + " is \"" + shown + "\", the readings give " + Fixed(s.expected, 4));
    }
    return r;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: roundtrip <Tessaro executable> <work folder>\n";
        return 2;
    }
    const std::string tessaro = argv[1];
    const fs::path work = fs::absolute(argv[2]);
    fs::remove_all(work);
    fs::create_directories(work);
    Tintora_DOC_SetErrorHandler(Collect);

    int cases = 0, failures = 0, targets = 0;
    for (const Shape& shape : kShapes)
        for (int bits = 0; bits < 32; ++bits) {
            const Options o{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0, (bits & 16) != 0};
            const Target t = MakeTarget(tessaro, work, shape, o, targets++);
            if (!t.error.empty()) {
                std::cout << "FAIL target " << Describe(shape, o) << ": " << t.error << "\n";
                ++failures;
                continue;
            }
            for (int f = 0; f <= 4; ++f)
                WriteTolerances(t.docFolder, f);
            int failed = 0;
            for (const Order& order : kOrders)
                for (const Variant& v : kVariants) {
                    const int formula = cases % 5;
                    const CaseResult r = RunCase(t, order, v, formula, work, cases++);
                    if (!r.ok) {
                        ++failed;
                        std::cout << "FAIL layout \"" << order.name << "\" | " << Describe(shape, o) << " | "
                                  << (v.everyCell ? "every cell" : "printed patches") << ", DOC ref "
                                  << (v.layoutDoc ? "in layout order" : "printed order")
                                  << (v.patchLines ? ", PATCH lines" : "") << (v.namedPatches ? ", named" : "") << ", "
                                  << kFormulaNames[formula] << " | " << r.why << "\n";
                    }
                }
            failures += failed;
            std::cout << (failed == 0 ? "ok   " : "FAIL ") << Describe(shape, o) << ": " << t.w << "x" << t.h << " on "
                      << t.pages << " page(s), " << t.Printed() << " printed, " << t.rows.size() << " saved rows\n";
        }
    std::cout << targets << " targets, " << cases << " cases, " << failures << " failed\n";
    return failures == 0 ? 0 : 1;
}
