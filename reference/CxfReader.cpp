// CxF3 reader: fills a fresh ReferenceFileData from a CxF3 XML file.
//
// One reader serves both deliverables; the flavour of the model picks the rules:
// - report library: lenient text clean-up, the first node is the root whatever its name,
//   ObjectType beginning with "Target", values in double precision, a spectrum drops its
//   last piece, colorant defaults through SetCMYKLabDefs;
// - application: the root must be "cc:CxF", ObjectType exactly "Target", colour values in
//   single precision, every spectral piece read, then CMYK solids, the custom resources
//   ("xrp:Prism" attributes, "bb:ChannelInfo" elements) and InitLab.
// Elements are matched by namespace: before reading, every element whose prefix (or default
// namespace) is bound to the CxF3 core, the Prism attributes or the channel-information
// namespace is renamed to the reader's prefix ("cc:", "xrp:", "bb:"). Elements whose prefix
// is bound to nothing known keep their names, so files with "cc:" read as they always did.
#include "ColorUtil.h"
#include "CxfDevice.h"
#include "FileOperations.h"
#include "FixedText.h"
#include "ReferenceFileData.h"
#include "ReferenceFileSet.h"
#include "StringUtil.h"
#include "XmlLimits.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

namespace
{
struct KnownNamespace
{
    const char* uri;
    const char* prefix;
};
const KnownNamespace kKnownNamespaces[] = {
    {"http://colorexchangeformat.com/CxF3-core", "cc"},
    {"http://www.vantrel.example/prism", "xrp"},
    {"http://www.vantrel.example/tessaro/channelinfo", "bb"},
};

// Prefix and URI of each namespace declaration in scope; views of the attributes' text,
// which stays in place while elements are renamed.
using NamespaceScope = std::vector<std::pair<std::string_view, std::string_view>>;

const char* KnownPrefix(const NamespaceScope& scope, std::string_view prefix)
{
    for (auto it = scope.rbegin(); it != scope.rend(); ++it) {
        if (it->first != prefix)
            continue;
        for (const KnownNamespace& k : kKnownNamespaces) {
            if (it->second == k.uri)
                return k.prefix;
        }
        return nullptr;
    }
    return nullptr;
}

// Renames the elements of the known namespaces to the reader's prefixes (see above).
void NormalisePrefixes(XMLElement* element, NamespaceScope& scope)
{
    const std::size_t depth = scope.size();
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        const std::string_view name = a->Name();
        if (name == "xmlns")
            scope.emplace_back(std::string_view(), a->Value());
        else if (name.substr(0, 6) == "xmlns:")
            scope.emplace_back(name.substr(6), a->Value());
    }
    const std::string_view name = element->Name();
    const std::size_t colon = name.find(':');
    const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
    if (const char* known = KnownPrefix(scope, prefix)) {
        if (prefix != known) {
            const std::string_view local = name.substr(colon == std::string_view::npos ? 0 : colon + 1);
            element->SetName((std::string(known) + ":" + std::string(local)).c_str());
        }
    }
    for (XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
        NormalisePrefixes(child, scope);
    scope.resize(depth);
}

void NormalisePrefixes(XMLDocument& doc)
{
    NamespaceScope scope;
    for (XMLElement* e = doc.FirstChildElement(); e; e = e->NextSiblingElement())
        NormalisePrefixes(e, scope);
}

// Names the reader gives spot colours without "cc:Name": one distinct number per channel.
std::string GeneratedSpotName(int channel) { return "Spot " + std::to_string(channel + 1); }

using StringUtil::StartsWith;

// All text below an element, in document order (the application's DOM semantics).
void AppendDescendantText(const XMLNode* node, std::string& out)
{
    for (const XMLNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        if (const auto* text = child->ToText())
            out += text->Value();
        else if (child->ToElement())
            AppendDescendantText(child, out);
    }
}

// tinyxml2 accepts character data beside the document element; XML does not.
bool HasTextOutsideRoot(const XMLDocument& doc)
{
    for (const XMLNode* node = doc.FirstChild(); node; node = node->NextSibling()) {
        if (node->ToText())
            return true;
    }
    return false;
}

// Report library: the text before the document element, processing instructions and any
// trailing bytes are dropped. False (an empty remainder) means "no XML here"; otherwise the
// kept part is [start, end].
bool ReportTextRange(const std::string& text, std::size_t& start, std::size_t& end)
{
    start = text.find('<');
    while (start != std::string::npos && start + 1 < text.size() && text[start + 1] == '?') {
        std::size_t lineEnd = text.find('\n', start);
        if (lineEnd == std::string::npos)
            return false;
        start = text.find('<', lineEnd + 1);
    }
    if (start == std::string::npos)
        return false;
    end = text.rfind('>');
    return end != std::string::npos && end >= start;
}

class CxfReader
{
public:
    CxfReader(ReferenceFileData& file, const char* layoutName)
        : file(file),
          application(file.IsApplication()),
          quorvaneSets(layoutName && StartsWith(layoutName, "QUORVANE"))
    {
    }

    bool Load(const char* path)
    {
        file.loadError.clear();
        file.colourFault.clear();
        valueFault.clear();
        lineOffset = 0;
        file.hasDeviceModel = false;
        file.deviceModel.clear();
        // Bounded like a CGATS reference: an endless or huge file is refused, not read whole.
        std::string bytes;
        if (!FileOperations::ReadWholeFile(path, bytes))
            return Fail(path, "the file cannot be read");
        if (const std::string shape = XmlLimits::Check(bytes); !shape.empty())
            return Fail(path, shape);

        XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
        const XMLElement* root = nullptr;
        if (application) {
            if (bytes.empty())
                return Fail(path, "empty file");
            if (StringUtil::HasForbiddenXmlControl(bytes))
                return Fail(path, "control characters, not an XML text");
            StringUtil::RepairUtf8(bytes);
            if (doc.Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS)
                return Fail(path, "line " + std::to_string(doc.ErrorLineNum()) + ", " + doc.ErrorName());
            if (HasTextOutsideRoot(doc))
                return Fail(path, "text outside the root element");
            NormalisePrefixes(doc);
            root = doc.FirstChildElement("cc:CxF");
            if (!root)
                return Fail(path, "no CxF3 root element (CxF in the CxF3 core namespace)");
        } else {
            std::size_t start = 0;
            std::size_t end = 0;
            if (!ReportTextRange(bytes, start, end))
                return false;
            const std::string_view text(bytes.data() + start, end - start + 1);
            lineOffset = static_cast<int>(std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(start), '\n'));
            // A NUL would make the parser stop early and accept a truncated document.
            if (text.find('\0') != std::string_view::npos)
                return false;
            if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
                return false;
            const XMLNode* first = doc.FirstChild();
            if (!first)
                return false;
            // The report names the device as a parse of the whole file finds it; that parse
            // has the same nodes when nothing but a declaration and blanks lie around the text.
            file.hasDeviceModel = CxfDevice::SameTreeAsFile(bytes, start, text.size());
            file.deviceModel = file.hasDeviceModel ? CxfDevice::ModelText(doc) : std::string();
            NormalisePrefixes(doc);
            root = first->ToElement();   // a leading comment or DOCTYPE hides every element
        }

        file.lgoRowLength = 1;
        if (root) {
            ReadFileInformation(root);
            ReadObjects(root);
        }
        // The load itself succeeds (the report library maps what it got); the note tells a
        // caller that wants a chart why there is nothing to print.
        if (file.sets.empty())
            Fail(path, "no colour objects (Object elements of type Target in ObjectCollection)");
        else if (!file.isRGB && !file.isCMYK && file.extraChannelCount <= 0)
            Fail(path, "objects have no device values (DeviceColorValues)");
        if (application) {
            SetCMYKSolids();
            if (root)
                ReadCustomResources(root);
            file.InitLab();
            if (!file.colourFault.empty())
                return Fail(path, file.colourFault);
        } else {
            file.SetCMYKLabDefs();
        }
        if (!valueFault.empty())
            return Fail(path, valueFault);
        return true;
    }

private:
    bool Fail(const char* path, const std::string& reason)
    {
        std::string name(path ? path : "");
        const std::size_t slash = name.find_last_of("/\\");
        if (slash != std::string::npos)
            name.erase(0, slash + 1);
        file.loadError = name + ": " + reason;
        return false;
    }

    std::string Text(const XMLElement* e) const
    {
        if (!e)
            return {};
        if (!application) {
            const char* t = e->GetText();
            return t ? std::string(t) : std::string();
        }
        std::string out;
        AppendDescendantText(e, out);
        return out;
    }

    // Values of the colour and device elements: single precision in the application. An
    // empty value is 0; text that is no number is 0 too, and the first such text, with the
    // element `e` it stands in, refuses the file.
    double Value(std::string_view text, const XMLElement* e) const
    {
        double value = 0.0;
        if (!StringUtil::ParseNumber(text, value)) {
            if (!StringUtil::TrimView(text).empty() && valueFault.empty())
                valueFault = "line " + std::to_string(e ? e->GetLineNum() + lineOffset : 0) + ", " +
                             (e ? e->Name() : "value") + ": \"" + std::string(StringUtil::TrimView(text)) +
                             "\" is not a number";
            return 0.0;
        }
        return application ? static_cast<double>(StringUtil::ParseFloat(text)) : value;
    }
    double Value(const XMLElement* e) const
    {
        if (application)
            return Value(Text(e), e);
        const char* t = e ? e->GetText() : nullptr;   // the report library's text, uncopied
        return Value(t ? std::string_view(t) : std::string_view(), e);
    }

    void ReadFileInformation(const XMLElement* root)
    {
        const XMLElement* info = root->FirstChildElement("cc:FileInformation");
        if (!info)
            return;
        CopyFixedText(file.originator, Text(info->FirstChildElement("cc:Creator")).c_str());
        CopyFixedText(file.created, Text(info->FirstChildElement("cc:CreationDate")).c_str());
        CopyFixedText(file.descriptor, Text(info->FirstChildElement("cc:Description")).c_str());
    }

    bool AcceptObjectType(const XMLElement* object) const
    {
        const char* type = object->Attribute("ObjectType");
        if (!type)
            return false;
        return application ? std::strcmp(type, "Target") == 0 : StartsWith(type, "Target");
    }

    void ReadObjects(const XMLElement* root)
    {
        const XMLElement* resources = root->FirstChildElement("cc:Resources");
        const XMLElement* collection = resources ? resources->FirstChildElement("cc:ObjectCollection") : nullptr;
        if (!collection)
            return;
        int accepted = 0;
        for (const XMLElement* object = collection->FirstChildElement(); object;
             object = object->NextSiblingElement()) {
            if (!AcceptObjectType(object))
                continue;
            std::unique_ptr<ReferenceFileSet> set;
            if (quorvaneSets)
                set = std::make_unique<QuorvaneReferenceFileSet>(&file, accepted, false);
            else
                set = std::make_unique<ReferenceFileSet>(&file, accepted, false);
            set->SetOldID(accepted + 1);
            if (const char* id = object->Attribute("Id"))
                CopyFixedText(set->oldName, id);
            if (const XMLElement* values = object->FirstChildElement("cc:ColorValues"))
                ReadColorValues(values, *set);
            const XMLElement* device = object->FirstChildElement("cc:DeviceColorValues");
            if (device)
                ReadDeviceValues(device, *set);
            else if (application)
                ReadRgbColorValue(object->FirstChildElement("cc:ColorValues"), *set);
            file.sets.push_back(std::move(set));
            ++accepted;
        }
    }

    // Reads the named children into `out`; false (and nothing used) when one is missing.
    template <std::size_t N>
    bool Components(const XMLElement* parent, const char* const (&names)[N], double (&out)[N]) const
    {
        const XMLElement* found[N];
        for (std::size_t i = 0; i < N; ++i) {
            found[i] = parent->FirstChildElement(names[i]);
            if (!found[i])
                return false;
        }
        for (std::size_t i = 0; i < N; ++i)
            out[i] = Value(found[i]);
        return true;
    }

    void ReadColorValues(const XMLElement* values, ReferenceFileSet& set)
    {
        if (const XMLElement* lab = values->FirstChildElement("cc:ColorCIELab")) {
            file.hasLab = true;
            const XMLElement* l = lab->FirstChildElement("cc:L");
            const XMLElement* a = lab->FirstChildElement("cc:a");
            if (!a)
                a = lab->FirstChildElement("cc:A");
            const XMLElement* b = lab->FirstChildElement("cc:b");
            if (!b)
                b = lab->FirstChildElement("cc:B");
            if (l && a && b) {
                const double v[3] = {Value(l), Value(a), Value(b)};
                set.SetLAB(v);
            }
        }
        if (const XMLElement* density = values->FirstChildElement("cc:ColorDensity")) {
            file.isRGB = true;
            static const char* const names[] = {"cc:D_RED", "cc:D_GREEN", "cc:D_BLUE", "cc:D_VIS"};
            double v[4];
            if (Components(density, names, v))
                set.SetRGB(v);   // D_VIS is required but has no slot
        }
        if (const XMLElement* spectrum = values->FirstChildElement("cc:ReflectanceSpectrum")) {
            const int startWL = spectrum->IntAttribute("StartWL", 380);
            if (application) {
                ReadSpectrum(Text(spectrum), spectrum, startWL, set);
            } else {
                const char* t = spectrum->GetText();
                ReadSpectrum(t ? std::string_view(t) : std::string_view(), spectrum, startWL, set);
            }
        }
        if (const XMLElement* xyz = values->FirstChildElement("cc:ColorCIEXYZ")) {
            file.hasXYZ = true;
            static const char* const names[] = {"cc:X", "cc:Y", "cc:Z"};
            double v[3];
            if (Components(xyz, names, v))
                set.SetXYZ(v);
        }
    }

    // An object without device values whose colour is given as RGB (ColorSRGB and the other
    // RGB colour values, 0..MaxValue with 255 when not given) prints with those values.
    void ReadRgbColorValue(const XMLElement* values, ReferenceFileSet& set)
    {
        if (!values)
            return;
        static const char* const kinds[] = {"cc:ColorSRGB", "cc:ColorAdobeRGB", "cc:ColorRGB"};
        for (const char* kind : kinds) {
            const XMLElement* rgb = values->FirstChildElement(kind);
            if (!rgb)
                continue;
            static const char* const names[] = {"cc:R", "cc:G", "cc:B"};
            double v[3];
            if (!Components(rgb, names, v))
                return;
            const double maxValue = rgb->DoubleAttribute("MaxValue", 255.0);
            if (maxValue > 0.0 && maxValue != 255.0) {
                for (double& c : v)
                    c = c * 255.0 / maxValue;
            }
            file.isRGB = true;
            set.SetRGB(v);
            return;
        }
    }

    // Pieces at single blanks, empty ones included. The report library never converts the
    // last piece. Values beyond what the set holds are not read; missing ones stay 0.
    // The first piece is the value at `startWL` (10 nm steps): a spectrum from 400 nm fills
    // the slots from 400 nm, one from 360 nm drops the two values before 380 nm. A start
    // off the 10 nm grid cannot be placed and is not stored.
    void ReadSpectrum(std::string_view text, const XMLElement* spectrum, int startWL, ReferenceFileSet& set) const
    {
        startWL = std::clamp(startWL, -100000, 100000);
        if ((startWL - 380) % 10 != 0)
            return;
        const int capacity = std::clamp(set.SpectralCount(), 0, ReferenceFileSet::kMaxSpectral);
        double values[ReferenceFileSet::kMaxSpectral] = {};
        int count = std::clamp((startWL - 380) / 10, -1000, capacity);
        std::size_t start = 0;
        while (count < capacity) {
            std::size_t blank = text.find(' ', start);
            const bool last = blank == std::string_view::npos;
            if (last && !application)
                break;
            std::string_view piece = text.substr(start, last ? std::string_view::npos : blank - start);
            if (count >= 0)
                values[count] = Value(piece, spectrum);
            ++count;
            if (last)
                break;
            start = blank + 1;
        }
        if (count > 0)
            set.SetSpectral(values);
    }

    void ReadDeviceValues(const XMLElement* device, ReferenceFileSet& set)
    {
        static const char* const cmykNames[] = {"cc:Cyan", "cc:Magenta", "cc:Yellow", "cc:Black"};
        if (const XMLElement* rgb = device->FirstChildElement("cc:ColorRGB")) {
            file.isRGB = true;
            static const char* const names[] = {"cc:R", "cc:G", "cc:B"};
            double v[3];
            if (Components(rgb, names, v))
                set.SetRGB(v);
        }
        if (const XMLElement* cmyk = device->FirstChildElement("cc:ColorCMYK")) {
            file.isCMYK = true;
            double v[4];
            if (Components(cmyk, cmykNames, v))
                set.SetCMYK(v);
        }
        if (const XMLElement* plusN = device->FirstChildElement("cc:ColorCMYKPlusN")) {
            file.isCMYK = true;
            double v[4];
            if (Components(plusN, cmykNames, v)) {
                set.SetCMYK(v);
                ReadSpotColors(plusN, set);
            }
        }
        if (const XMLElement* custom = device->FirstChildElement("cc:ColorCustom"))
            ReadSpotColors(custom, set);
    }

    // At most kMaxChannels spot colours per element; a channel is named by the first object
    // that has a spot colour at its position.
    void ReadSpotColors(const XMLElement* parent, ReferenceFileSet& set)
    {
        double values[ReferenceFileData::kMaxChannels] = {};
        int k = 0;
        for (const XMLElement* spot = parent->FirstChildElement("cc:SpotColor");
             spot && k < ReferenceFileData::kMaxChannels; spot = spot->NextSiblingElement("cc:SpotColor"), ++k) {
            if (k >= file.extraChannelCount) {
                const XMLElement* name = spot->FirstChildElement("cc:Name");
                file.channelNames[k] = name ? Text(name) : GeneratedSpotName(k);
                file.extraChannelCount = k + 1;
            }
            if (const XMLElement* percentage = spot->FirstChildElement("cc:Percentage"))
                values[k] = Value(percentage);
        }
        set.SetNColor(values);
    }

    // Application: a CxF3 file carries no channel-information lines, so the four primaries
    // always come from the CMYK conversion.
    void SetCMYKSolids()
    {
        if (!file.isCMYK)
            return;
        if (file.colorantLab.size() < 4)
            file.colorantLab.resize(4);
        for (int i = 0; i < 4; ++i) {
            double cmyk[4] = {0.0, 0.0, 0.0, 0.0};
            cmyk[i] = 100.0;
            double lab[3] = {255.0, 255.0, 255.0};
            ColorUtil::CMYKtoLab(cmyk, lab);
            file.colorantLab[i] = LabTriple{lab[0], lab[1], lab[2]};
        }
    }

    void ReadCustomResources(const XMLElement* root)
    {
        const XMLElement* custom = root->FirstChildElement("cc:CustomResources");
        if (!custom)
            return;
        ReadPrismAttributes(custom);
        ReadChannelInfo(custom);
    }

    void ReadPrismAttributes(const XMLElement* custom)
    {
        const XMLElement* prism = custom->FirstChildElement("xrp:Prism");
        const XMLElement* attributes = prism ? prism->FirstChildElement("xrp:CustomAttributes") : nullptr;
        if (!attributes)
            return;
        const int count = std::min<int>(file.extraChannelCount, ReferenceFileData::kMaxChannels);
        for (int k = 0; k < count; ++k) {
            const std::string key = "PLUS_" + std::to_string(k + 1) + "_COLOR";
            const char* value = attributes->Attribute(key.c_str());
            if (value && *value)
                file.AddColorValue(StringUtil::Split(value, '|'), k);
        }
    }

    // Channels count in document order ("index" is not read). A channel that names itself but
    // lacks a colour keeps its place, so the channels after it keep theirs. The primary names
    // are primaries only in a CMYK file. A colorant entry is replaced where it exists; an
    // extra channel beyond the end of the list extends it with unset Lab up to its position.
    void ReadChannelInfo(const XMLElement* custom)
    {
        const XMLElement* info = custom->FirstChildElement("bb:ChannelInfo");
        if (!info)
            return;
        static const char* const primaries[] = {"Cyan", "Magenta", "Yellow", "Black"};
        int m = 0;
        for (const XMLElement* channel = info->FirstChildElement("bb:Channel"); channel;
             channel = channel->NextSiblingElement("bb:Channel")) {
            const char* name = channel->Attribute("name");
            const char* l = channel->Attribute("L");
            const char* a = channel->Attribute("a");
            const char* b = channel->Attribute("b");
            const int primaryCount = file.isCMYK ? 4 : 0;
            const auto primary = std::find_if(std::begin(primaries), std::end(primaries),
                                              [name](const char* p) { return name && std::strcmp(p, name) == 0; });
            const bool isPrimary = file.isCMYK && primary != std::end(primaries);
            if (!name || !l || !a || !b) {
                if (name && !isPrimary)
                    ++m;
                continue;
            }
            const LabTriple lab{StringUtil::ParseDouble(l), StringUtil::ParseDouble(a), StringUtil::ParseDouble(b)};
            if (isPrimary) {
                const auto pos = static_cast<std::size_t>(primary - std::begin(primaries));
                if (pos < file.colorantLab.size())
                    file.colorantLab[pos] = lab;
                continue;
            }
            if (m >= ReferenceFileData::kMaxChannels)
                continue;   // the model has no slot for more extra channels
            file.channelNames[m] = std::string(name);
            file.channelLab[m] = lab;
            const auto pos = static_cast<std::size_t>(primaryCount + m);
            if (pos >= file.colorantLab.size())
                file.colorantLab.resize(pos + 1, LabTriple{255.0, 255.0, 255.0});
            file.colorantLab[pos] = lab;
            ++m;
        }
    }

    ReferenceFileData& file;
    const bool application;
    // The first value that is no number (see Value).
    mutable std::string valueFault;
    // Lines of the file before the text the parser was given (report library).
    int lineOffset = 0;
    const bool quorvaneSets;
};
}   // namespace

bool ReferenceFileData::loadCXFFileData(const char* path, const char* layoutName)
{
    CxfReader reader(*this, layoutName);
    return reader.Load(path);
}
