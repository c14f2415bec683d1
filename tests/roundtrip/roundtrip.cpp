// Print, measure, report, end to end: for every named layout and every order option of
// Tessaro, a DOC target is saved by the real Tessaro program (batch mode, the window's own
// save flow); the printed pages are "measured" in the layout's reading order (each printed
// patch = its reference Lab plus an offset of its own, some patches left without a colour);
// a job is written and Tintora_Generate_Xml_DocReport is called; every "Measurement" of
// the report must show the patch's own reference and the Delta E of the patch's own
// offset, and the averages, maxima and 95th percentiles must equal those of the offsets.
// Each case runs twice: with the DOC reference in printed order (as the suite makes it) and
// with one that lists the patches in the layout's own order and names it in its header.
//
// What is printed where comes from the patch names the painter gives the printed patches
// (page, row letters, column: "2B3"), not from the order of the saved reference, so the
// harness also checks that the saved reference lists what the pages show.
//
// Usage: roundtrip <Tessaro executable> <work folder>. Prints one line per case and exits
// non-zero when any case fails.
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

// The reading orders as the instruments' programs describe them, written out here on their
// own: rows or columns first, from the left or from the right; "Agfa ColorTune" locates
// every patch itself.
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
    int strip, row, column;
    bool operator<(const Cell& o) const
    {
        return strip != o.strip ? strip < o.strip : row != o.row ? row < o.row : column < o.column;
    }
};

// Cell of reading position k on strips of w x h.
Cell CellAt(const Order& order, int k, int w, int h)
{
    const int within = k % (w * h);
    int row = order.vertical ? within % h : within / w;
    int column = order.vertical ? within / h : within % w;
    if (order.rightToLeft)
        column = w - 1 - column;
    return {k / (w * h), row, column};
}

// "2B13" -> strip 1, row 1, column 12; false for any other text.
bool CellOfName(const std::string& name, Cell& cell)
{
    std::size_t i = 0;
    int page = 0, row = 0, column = 0;
    while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])))
        page = page * 10 + (name[i++] - '0');
    if (i == 0)
        return false;
    const std::size_t letters = i;
    while (i < name.size() && name[i] >= 'A' && name[i] <= 'Z')
        row = row * 26 + (name[i++] - 'A' + 1);
    if (i == letters)
        return false;
    const std::size_t digits = i;
    while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])))
        column = column * 10 + (name[i++] - '0');
    if (i == digits || i != name.size())
        return false;
    cell = {page - 1, row - 1, column - 1};
    return true;
}

std::string Fixed(double v, int decimals = 2)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

double DeltaE76(const Lab& x, const Lab& y)
{
    return std::sqrt((x.L - y.L) * (x.L - y.L) + (x.a - y.a) * (x.a - y.a) + (x.b - y.b) * (x.b - y.b));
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

// The reference Tessaro gets: n CMYK patches, each with its own device values and Lab,
// five to a row.
std::map<std::string, Lab> WriteInputReference(const fs::path& path, int n)
{
    std::map<std::string, Lab> labByCmyk;
    std::ostringstream s;
    s << "CGATS.17\nDESCRIPTOR\t\"RoundTrip\"\nNUMBER_OF_SETS\t" << n
      << "\nNUMBER_OF_FIELDS\t9\nLGOROWLENGTH\t5\nBEGIN_DATA_FORMAT\n"
         " SAMPLE_ID\tSAMPLE_NAME\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\tLAB_L\tLAB_A\tLAB_B\nEND_DATA_FORMAT\nBEGIN_DATA\n";
    for (int i = 0; i < n; ++i) {
        const double c = 3 + 3 * i, m = 2 + (7 * i) % 90, y = 5 + (11 * i) % 80, k = (5 * i) % 40;
        const Lab lab{25.0 + (37 * i) % 65, -30.0 + (13 * i) % 60, -35.0 + (29 * i) % 70};
        s << ' ' << i + 1 << "\t\"S" << i + 1 << "\"\t" << Fixed(c, 4) << '\t' << Fixed(m, 4) << '\t' << Fixed(y, 4)
          << '\t' << Fixed(k, 4) << '\t' << Fixed(lab.L) << '\t' << Fixed(lab.a) << '\t' << Fixed(lab.b) << '\n';
        labByCmyk[Fixed(c, 4) + " " + Fixed(m, 4) + " " + Fixed(y, 4) + " " + Fixed(k, 4)] = lab;
    }
    s << "END_DATA\n";
    Write(path, s.str());
    return labByCmyk;
}

// One row of the saved reference.
struct SavedSet
{
    std::string id, name, cmyk;
    Lab lab;
    Cell cell{};
};

struct Options
{
    bool column, flipH, flipV, random, readVertically;
    int pages;   // 1 or several
};

std::string Describe(const Options& o)
{
    std::string flags;
    for (auto [on, text] : {std::pair<bool, const char*>{o.flipH, "flipH"}, {o.flipV, "flipV"}, {o.random, "random"},
                            {o.readVertically, "readV"}})
        if (on)
            flags += std::string(flags.empty() ? "" : "+") + text;
    return std::string(o.column ? "column" : "row") + " " + (flags.empty() ? "-" : flags);
}

struct Target
{
    fs::path docFolder;
    std::string name;
    int w = 0, h = 0, pages = 0;
    std::vector<SavedSet> sets;   // in the saved order
    std::string error;
};

// Saves the target with Tessaro and reads back the saved reference.
Target MakeTarget(const std::string& tessaro, const fs::path& work, const Options& o, int index)
{
    Target t;
    t.name = "RT" + std::to_string(index);
    const int n = o.pages > 1 ? 25 : 10;
    const fs::path input = work / ("input" + std::to_string(n) + ".ref");
    const std::map<std::string, Lab> labByCmyk = WriteInputReference(input, n);
    const fs::path appData = work / "suite";
    const fs::path log = work / (t.name + ".log");
    std::string command = "\"" + tessaro + "\" --batch --reference \"" + input.string() +
                          "\" --mode advanced --patch-count 4x3 --module doc --dpi 10 --target-name " +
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
    // The small 4x3 grid lies below the instrument's minimum target size: Tessaro saves
    // it and exits 3 ("saved with validation errors"), which is as good as 0 here.
    const int status = std::system(command.c_str());
    if (status == -1 || !WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 3)) {
        t.error = "Tessaro failed: " + Read(log);
        return t;
    }
    // "Patches: 4x3 per page, ..., 3 page(s)"
    std::istringstream lines(Read(log));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Patches: ", 0) == 0)
            std::sscanf(line.c_str(), "Patches: %dx%d per page", &t.w, &t.h);
    const std::size_t pagesAt = Read(log).find(" page(s)");
    if (pagesAt != std::string::npos) {
        std::size_t start = Read(log).rfind(' ', pagesAt - 1);
        t.pages = std::atoi(Read(log).substr(start + 1, pagesAt - start - 1).c_str());
    }
    t.docFolder = appData / "DOC";
    const std::string saved = Read(t.docFolder / "References" / (t.name + ".ref"));
    std::istringstream rows(saved);
    bool data = false;
    std::map<std::string, int> columnOf;
    std::vector<std::string> format;
    for (std::string line; std::getline(rows, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("BEGIN_DATA_FORMAT", 0) == 0) {
            std::getline(rows, line);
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
            return t;
        }
        std::map<std::string, std::string> f;
        for (std::size_t i = 0; i < v.size(); ++i)
            f[format[i]] = v[i];
        SavedSet s;
        s.id = f["SAMPLE_ID"];
        s.name = f["SAMPLE_NAME"];
        s.cmyk = f["CMYK_C"] + " " + f["CMYK_M"] + " " + f["CMYK_Y"] + " " + f["CMYK_K"];
        if (!CellOfName(s.name, s.cell)) {
            t.error = "saved patch name " + s.name + " names no page, row and column";
            return t;
        }
        const auto lab = labByCmyk.find(s.cmyk);
        if (lab != labByCmyk.end())
            s.lab = lab->second;
        else if (s.cmyk == "0.0000 0.0000 0.0000 0.0000")
            s.lab = kPaper;   // an empty position: the instrument sees paper
        else {
            t.error = "saved patch " + s.name + " has device values " + s.cmyk + " of no input patch";
            return t;
        }
        t.sets.push_back(s);
    }
    if (t.w <= 0 || t.h <= 0 || t.pages <= 0 || t.sets.empty())
        t.error = "no target read back from " + log.string();
    return t;
}

std::vector<std::string> gMessages;
int Collect(const char* message)
{
    gMessages.emplace_back(message);
    return 0;
}

// One row of a DOC reference.
struct DocRow
{
    std::string id, name, cmyk;
    Lab lab;
};

// A DOC reference: the expected Lab of every patch. `layout` empty: the patches in the
// saved (printed) order, as the suite's DOC references are made; else in that layout's
// reading order, the layout named in the header the way a measuring program writes it.
std::string DocReferenceText(const std::string& descriptor, int w, const std::vector<DocRow>& rows,
                             const std::string& layout)
{
    std::ostringstream s;
    s << "CGATS.17\nDESCRIPTOR\t\"" << descriptor << "\"\n";
    if (!layout.empty())
        s << "QUORVANE_INFO_DOC\t\"File_Format=" << layout << "\"\n";
    s << "NUMBER_OF_SETS\t" << rows.size() << "\nNUMBER_OF_FIELDS\t9\nLGOROWLENGTH\t" << w
      << "\nBEGIN_DATA_FORMAT\n SAMPLE_ID\tSAMPLE_NAME\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\tLAB_L\tLAB_A\tLAB_B\n"
         "END_DATA_FORMAT\nBEGIN_DATA\n";
    for (const DocRow& row : rows) {
        std::string cmyk = row.cmyk;
        std::replace(cmyk.begin(), cmyk.end(), ' ', '\t');
        s << ' ' << row.id << "\t\"" << row.name << "\"\t" << cmyk << '\t' << Fixed(row.lab.L) << '\t'
          << Fixed(row.lab.a) << '\t' << Fixed(row.lab.b) << '\n';
    }
    s << "END_DATA\n";
    return s.str();
}

// CIE 1976, so a patch's Delta E is the length of its offset.
void WriteTolerances(const fs::path& docFolder)
{
    Write(docFolder / "Tolerances" / "RoundTrip.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings>\n<reportType>QUORVANE_DOC</reportType>\n"
          "<colorDistanceFormula>0</colorDistanceFormula>\n<averageTotalError>3.0</averageTotalError>\n"
          "<maximumTotalError>6.0</maximumTotalError>\n</settings>\n");
}

// A patch's own offset: lengths grow with the patch's position in the saved reference, so
// no two patches share a Delta E.
Lab OffsetOf(std::size_t savedIndex)
{
    const double d = 0.25 + 0.07 * static_cast<double>(savedIndex);
    return {d, 0.5 * d, -0.25 * d};
}

struct CaseResult
{
    bool ok = true;
    int compared = 0;
    double worst = 0.0;
    std::string why;
    void Fail(const std::string& text)
    {
        if (ok)
            why = text;
        ok = false;
    }
};

std::string Text(const tinyxml2::XMLElement* parent, const char* name)
{
    const tinyxml2::XMLElement* e = parent ? parent->FirstChildElement(name) : nullptr;
    const char* t = e ? e->GetText() : nullptr;
    return t ? t : "";
}

// The k-th smallest of distinct values, k = trunc(0.95 n); -1 when k is 0.
double Quantile95(std::vector<double> values)
{
    const long k = static_cast<long>(static_cast<float>(values.size()) * 0.95f);
    if (k <= 0)
        return -1.0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(k - 1)];
}

CaseResult RunCase(const Target& t, const Order& order, bool headerOrder, const fs::path& work, int caseIndex)
{
    CaseResult r;
    const int n = static_cast<int>(t.sets.size());
    std::map<Cell, std::size_t> setAt;
    for (std::size_t i = 0; i < t.sets.size(); ++i)
        if (!setAt.emplace(t.sets[i].cell, i).second)
            r.Fail("two saved patches are named for one cell: " + t.sets[i].name);

    // What stands at a cell: a saved patch, or the paper of a position the page leaves empty.
    struct Content
    {
        std::string name, cmyk;
        Lab lab, offset;
    };
    auto contentAt = [&](const Cell& c) {
        const auto printed = setAt.find(c);
        if (printed != setAt.end()) {
            const SavedSet& set = t.sets[printed->second];
            return Content{set.name, set.cmyk, set.lab, OffsetOf(printed->second)};
        }
        const int linear = (c.strip * t.h + c.row) * t.w + c.column;
        return Content{"paper " + std::to_string(linear), "0.0000 0.0000 0.0000 0.0000", kPaper,
                       OffsetOf(static_cast<std::size_t>(1000 + linear))};
    };

    // The DOC reference, and the cells that have a DOC set.
    std::vector<DocRow> rows;
    std::map<Cell, bool> hasDocSet;
    std::string docFile = t.name + ".ref";
    if (headerOrder) {
        for (int p = 0; p < n; ++p) {
            const Cell cell = CellAt(order, p, t.w, t.h);
            const Content c = contentAt(cell);
            rows.push_back({std::to_string(p + 1), c.name, c.cmyk, c.lab});
            hasDocSet[cell] = true;
        }
        docFile = t.name + "_" + std::to_string(caseIndex) + ".desk.ref";
        Write(t.docFolder / "DOCReferences" / docFile, DocReferenceText(t.name, t.w, rows, order.name));
    } else {
        for (const SavedSet& set : t.sets) {
            rows.push_back({set.id, set.name, set.cmyk, set.lab});
            hasDocSet[set.cell] = true;
        }
        Write(t.docFolder / "DOCReferences" / docFile, DocReferenceText(t.name, t.w, rows, ""));
    }

    // The instrument reads N = n positions in its order; every fifth it leaves without a
    // colour. A patch is compared when it was measured and has a DOC set.
    std::ostringstream cxf;
    cxf << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cc:CxF xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\">\n"
           "<cc:Resources><cc:ObjectCollection>\n";
    std::map<std::string, Content> expected;   // by patch name: compared patches only
    for (int k = 0; k < n; ++k) {
        const Cell cell = CellAt(order, k, t.w, t.h);
        const Content c = contentAt(cell);
        cxf << "<cc:Object ObjectType=\"Target\" Name=\"M" << k << "\" Id=\"M" << k << "\"><cc:ColorValues>";
        const bool leftOut = k % 5 == 3;
        if (!leftOut) {
            const Lab measured{c.lab.L + c.offset.L, c.lab.a + c.offset.a, c.lab.b + c.offset.b};
            if (hasDocSet[cell])
                expected[c.name] = c;
            cxf << "<cc:ColorCIELab><cc:L>" << Fixed(measured.L, 6) << "</cc:L><cc:A>" << Fixed(measured.a, 6)
                << "</cc:A><cc:B>" << Fixed(measured.b, 6) << "</cc:B></cc:ColorCIELab>";
        }
        cxf << "</cc:ColorValues></cc:Object>\n";
    }
    cxf << "</cc:ObjectCollection></cc:Resources>\n</cc:CxF>\n";
    const fs::path base = work / ("m" + std::to_string(caseIndex));
    Write(base.string() + ".cxf", cxf.str());

    std::ostringstream job;
    job << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Job>\n<Type>eDOCJob</Type>\n<ReferenceType>1</ReferenceType>\n"
        << "<DOCReferenceFile>DOCReferences/" << docFile << "</DOCReferenceFile>\n"
        << "<DOCSettingsFile>Tolerances/RoundTrip.xml</DOCSettingsFile>\n<DOCMediaType>1</DOCMediaType>\n"
        << "<DOCPrinter>Proof printer</DOCPrinter>\n<DOCMedia>Semi-matte 200</DOCMedia>\n<DOCReportTemplate>QUORVANE_DOC</DOCReportTemplate>\n<TintoraTarget>TINTORA_MEASUREMENT 1\nLAYOUT "
        << order.name << "\nCHART_REFERENCE References/" << t.name << ".ref\nGRID " << t.w << ' ' << t.h << ' ' << n
        << ' ' << t.pages << "\nEND\n</TintoraTarget>\n</Job>\n";
    const fs::path jobPath = work / ("job" + std::to_string(caseIndex) + ".xml");
    Write(jobPath, job.str());

    gMessages.clear();
    const bool produced =
        Tintora_Generate_Xml_DocReport(jobPath.string().c_str(), base.string().c_str(), t.docFolder.string().c_str());
    if (order.located) {
        // The measurement text carries no cells: nothing may be placed, so no report.
        if (produced)
            r.Fail("a located layout without locations produced a report");
        else if (gMessages != std::vector<std::string>{"Measurement file is invalid."})
            r.Fail("refused without the measurement message");
        else
            r.why = "refused: the measurement locates no patch";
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
    std::vector<double> expectedDeltaE;
    std::map<std::string, bool> seen;
    for (const tinyxml2::XMLElement* m = all ? all->FirstChildElement("Measurement") : nullptr; m;
         m = m->NextSiblingElement("Measurement")) {
        const std::string dE = Text(m, "DeltaE");
        if (dE.empty())
            continue;   // not compared: checked below through the count
        const char* nameAttribute = m->Attribute("Name");
        const std::string name = nameAttribute ? nameAttribute : "";
        const auto own = expected.find(name);
        if (own == expected.end()) {
            r.Fail("patch " + name + " was compared but was not measured");
            continue;
        }
        if (seen[name])
            r.Fail("patch " + name + " reported twice");
        seen[name] = true;
        const Lab& ref = own->second.lab;
        if (Text(m, "Ref_L") != Fixed(ref.L) || Text(m, "Ref_a") != Fixed(ref.a) || Text(m, "Ref_b") != Fixed(ref.b))
            r.Fail("patch " + name + " shows reference " + Text(m, "Ref_L") + " " + Text(m, "Ref_a") + " " +
                   Text(m, "Ref_b") + ", its own is " + Fixed(ref.L) + " " + Fixed(ref.a) + " " + Fixed(ref.b));
        const double ownDeltaE = DeltaE76(Lab{}, own->second.offset);
        expectedDeltaE.push_back(ownDeltaE);
        r.worst = std::max(r.worst, std::fabs(std::atof(dE.c_str()) - ownDeltaE));
        ++r.compared;
    }
    if (r.compared != static_cast<int>(expected.size()))
        r.Fail(std::to_string(r.compared) + " patches compared, " + std::to_string(expected.size()) +
               " were measured and have a DOC set");
    if (r.worst > 0.005 + 1e-9)
        r.Fail("a Delta E differs from its patch's offset by " + Fixed(r.worst, 4));

    double sum = 0.0, largest = 0.0;
    for (double v : expectedDeltaE) {
        sum += v;
        largest = std::max(largest, v);
    }
    const struct
    {
        const char* element;
        double expected;
    } statistics[] = {
        {"AverageTotal", expectedDeltaE.empty() ? -1.0 : sum / static_cast<double>(expectedDeltaE.size())},
        {"MaximumTotal", largest},
        {"Quantile95", Quantile95(expectedDeltaE)},
    };
    for (const auto& s : statistics) {
        const std::string shown = Text(root, s.element);
        const std::string wanted = s.expected == -1.0 ? "" : Fixed(s.expected);
        if (shown != wanted)
            r.Fail(std::string(s.element) + " is \"" + shown + "\", the offsets give \"" + wanted + "\"");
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

    int cases = 0, failures = 0, targetIndex = 0;
    for (int pages : {1, 3})
        for (int bits = 0; bits < 32; ++bits) {
            const Options o{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0, (bits & 16) != 0,
                            pages};
            const Target t = MakeTarget(tessaro, work, o, targetIndex++);
            if (!t.error.empty()) {
                std::cout << "FAIL target " << Describe(o) << " pages " << pages << ": " << t.error << "\n";
                ++failures;
                continue;
            }
            if (t.pages != pages)
                std::cout << "note: " << Describe(o) << " made " << t.pages << " page(s)\n";
            WriteTolerances(t.docFolder);
            for (const Order& order : kOrders)
                for (bool headerOrder : {false, true}) {
                    if (headerOrder && order.located)
                        continue;   // a located layout has no reading order to list a file in
                    const CaseResult r = RunCase(t, order, headerOrder, work, cases++);
                    std::cout << (r.ok ? "ok   " : "FAIL ") << "layout \"" << order.name << "\" | " << Describe(o)
                              << " | DOC ref " << (headerOrder ? "in layout order" : "printed order")
                              << " | pages " << t.pages << " | compared " << r.compared << "/" << t.sets.size()
                              << " | worst |dE - expected| " << Fixed(r.worst, 4) << (r.why.empty() ? "" : " | ")
                              << r.why << "\n";
                    if (!r.ok)
                        ++failures;
                }
        }
    std::cout << cases << " cases, " << failures << " failed\n";
    return failures == 0 ? 0 : 1;
}
