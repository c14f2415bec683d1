// ReferenceFileData: one loaded reference or measurement file and its owned sets.
//
// Glossary: extra channel = an ink beyond CMYK (N-colour); colorant table = Lab of every
// device channel (CMYK primaries first for a CMYK file); print order = saved position ->
// index into `sets`, filled by the page painter. The flavour passed at construction
// selects the deliverable's rules (see ReferenceFlavour.h).
#pragma once

#include "FixedText.h"
#include "GFileFormatTool.h"
#include "ReferenceFileSet.h"
#include "ReferenceFlavour.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class LabToSpectralUtil;

struct LabTriple
{
    double L = 0.0;
    double a = 0.0;
    double b = 0.0;
};

class ReferenceFileData
{
public:
    static constexpr int kMaxChannels = ReferenceFileSet::kMaxChannels;
    // Header keyword of a saved target's reference with a verification frame: how many of its
    // rows are the target's own patches (the others are the frame's and its white fillers).
    static constexpr char kPatchesInsideFrameKeyword[] = "PATCHES_INSIDE_FRAME";
    static constexpr int kFileNameCapacity = 1024;
    static constexpr int kCreatedCapacity = 100;
    static constexpr int kTextCapacity = 255;

    explicit ReferenceFileData(ReferenceFlavour flavour = ReferenceFlavour::Application);
    ~ReferenceFileData();
    ReferenceFileData(const ReferenceFileData&) = delete;
    ReferenceFileData& operator=(const ReferenceFileData&) = delete;

    ReferenceFlavour GetFlavour() const { return flavour; }
    bool IsApplication() const { return flavour == ReferenceFlavour::Application; }

    // Loading (CGATS reader, CxF3 reader). `userData` goes to the lcms2 context.
    bool loadReferenceFileData(void* userData, const char* path, bool arrangeByLayout);
    bool loadCgatsFileData(void* userData, const char* path);
    bool loadCgatsHeaderData(const char* path);
    bool convertOldCgatsFormat(const char* path);
    void GetLabValuesExtraChannelsFromCgatsFileData(void* parsedFile);
    void LoadChannelInfoLabValues();
    bool loadCXFFileData(const char* path, const char* layoutName);
    bool loadCXFReferenceFileData(const char* path, char* layoutName) { return loadCXFFileData(path, layoutName); }

    // Set access.
    ReferenceFileSet* GetFileSetByFormat(bool vertical, unsigned int position, const char* layoutName);
    // Grid look-ups of a chart of strips of `columns` x `rows`: the file lists its sets in
    // the reading order of the layout its header names (File_Format), else row by row over
    // the strips, the printed order of a saved target. The set at `cell` (null when there
    // is none), and the cell of set `index` (false when it has none).
    ReferenceFileSet* GetFileSetAtCell(int columns, int rows, const GFileFormatTool::GridCell& cell);
    bool GetCellOfSet(int columns, int rows, int index, GFileFormatTool::GridCell& cell);
    // Position of `cell` in that order; -1 outside the grid or for a layout that locates.
    long GetPositionOfCell(int columns, int rows, const GFileFormatTool::GridCell& cell) const;
    // Index, among `count` sets in file order, of the set that reading the file's rows
    // vertically puts at `position` (GetFileSetByFormat(true, ...) over those sets); -1
    // outside.
    long VerticalReadingIndex(long position, long count, const char* layoutName) const;
    ReferenceFileSet* FindSetByIndex(int index) const;
    void AddFileSet(ReferenceFileSet* set, int position);   // takes ownership
    bool RemoveFileSet(int index);
    int GetMaxSetsID() const;
    int GetSetCount() const { return static_cast<int>(sets.size()); }
    ReferenceFileSet* GetSet(int i) const { return (i >= 0 && i < GetSetCount()) ? sets[i].get() : nullptr; }
    // Appends a set the caller created for this file; takes ownership.
    void AppendSet(ReferenceFileSet* set);

    // Ordering.
    void BubbleSort();
    void RandomizeData(bool random);

    // Verification patches.
    ReferenceFileSet* CreateVerificationSet(bool white);   // caller owns until inserted
    void AddVerificationFrame(bool enable, int columns, int rows, int pages);

    // Saving support.
    void setSaveOptions(bool flag0, bool flag1, bool flag2, int columns, int rows);
    char* CreateSetName(int index, int page) const;   // new[]'d; caller delete[]s
    std::string SetName(int index, int page) const;   // same text, owned by the caller
    // The value of the header line `key` of a loaded file, quotes and surrounding blanks
    // removed; none when the header has no such line.
    std::optional<std::string> HeaderProperty(const std::string& key) const;
    // The SOURCE_REFERENCE header property of a loaded file; "" without one.
    std::string SourceReferenceProperty() const;
    // Name of a position of pages of `columns` x `rows`, row by row over the pages ("2B3").
    static std::string PositionName(long position, int columns, int rows);
    int GetNumberOfFields() const;
    void ResetPrintOrder(int count);

    // Colour information.
    bool InitLab();
    // Lab of every set from its XYZ (per cent, D50), whatever device values the sets also
    // carry: a measured colour is its XYZ, not its device values' profile colour. False,
    // with no set changed, without XYZ, with the colour conversion not ready or a set whose
    // XYZ does not convert.
    bool InitLabFromXYZ();
    // The same from the spectra (D50, 2 degrees, 380-780 nm; LabToSpectralUtil::SpectrumToLab)
    // when they reach from 400 nm or below to 700 nm or above: the values outside the file's
    // range repeat its first and last, as colorimetry does for a shorter range; values are
    // divided by SPECTRAL_NORM when the file gives one. False, with no set changed and the
    // reason, for a shorter range, a value that is no number, values above 2 without a
    // SPECTRAL_NORM (per cent or factors cannot be told), or a colour at the integration's
    // a* or b* limit (-128, 127).
    bool InitLabFromSpectra(std::string* reason);
    // Spectra as reflectance factors: divided by SPECTRAL_NORM when the file gives one, which
    // is then 1.
    void NormaliseSpectra();
    void SetCMYKLabDefs();
    // Takes {name, L, a, b} as the colour of `channel`. False for fewer tokens; false, with
    // the first such fault kept in `colourFault`, when a value is no number.
    bool AddColorValue(const std::vector<std::string>& tokens, int channel);
    std::string GetChannelName(int channel) const;
    std::vector<std::string> GetColorantNames() const;
    // Device channel of the black ink: 3 for CMYK, else the PROCESSCOLOR_ID naming Black or K,
    // else the extra channel named "Black"; -1 when there is none.
    int GetBlackChannel();

    // Spectral display model (application only; SpectralModel.cpp). InitSpectralModel
    // replaces `spectralUtil` with a model of `colorantLab` built from the library at
    // `libraryPath` and returns whether the library loaded. GetChannelColor mixes the
    // device values (per cent, device-channel order) to display RGB 0-255 (not range
    // checked); false, with `rgb` untouched, without a model or colour conversion.
    bool InitSpectralModel(const std::string& libraryPath);
    bool GetChannelColor(const std::vector<int>& values, double rgb[3]) const;

    // Fields in model order.
    std::vector<std::string> headerLines;
    int32_t extraChannelCount = 0;
    std::array<std::optional<std::string>, kMaxChannels> channelNames;
    std::array<std::optional<LabTriple>, kMaxChannels> channelLab;
    std::vector<LabTriple> colorantLab;
    std::unique_ptr<LabToSpectralUtil> spectralUtil;
    char fileName[kFileNameCapacity] = {};
    char created[kCreatedCapacity] = {};
    char descriptor[kTextCapacity] = {};
    char originator[kTextCapacity] = {};
    char targetText[kTextCapacity] = {};
    // Name of the file a saved target's reference was made from, written as the header
    // property SOURCE_REFERENCE so the target can be made again naming it; empty: none.
    std::string sourceReference;
    // The measurement keywords of a CGATS header (instrument, source, geometry, backing,
    // ...; CgatsReader.cpp names them), as KEY and value, in the order of the list.
    std::vector<std::pair<std::string, std::string>> measurementKeywords;
    bool isRGB = false;
    bool isCMYK = false;
    bool hasLab = false;
    bool computeLabOnLoad = true;
    bool hasXYZ = false;
    bool hasGray = false;
    bool hasSampleID = false;
    // SAMPLE_ID holds texts ("A1"): the sets are numbered in file order instead.
    bool textSampleIds = false;
    // Wavelengths (nm) of the first and last spectral value a CGATS file gives every set,
    // in 10 nm steps without a gap; 0 and 0 without spectra.
    int spectralFirstNm = 0;
    int spectralLastNm = 0;
    // The header's SPECTRAL_NORM (ArgyllCMS: 100 for per cent); 0 when the file gives none.
    double spectralNorm = 0.0;
    bool hasSampleName = false;
    bool hasLocation = false;
    bool hasPage = false;
    bool saveFlags[3] = {true, false, false};
    int32_t setColumns = 0;
    int32_t setRows = 0;
    bool arrangeByLayout = false;
    bool saveRGB = true;
    bool saveCMYK = true;
    bool saveLab = true;
    bool saveXYZ = true;
    bool saveGray = true;
    bool saveNColor = true;
    int32_t lgoRowLength = 0;
    int32_t saveRowLength = 0;
    bool verificationFrame = false;
    int32_t frameColumns = 0;
    int32_t frameRows = 0;
    bool hasFileFormat = false;
    char fileFormat[kTextCapacity] = {};
    std::vector<std::unique_ptr<ReferenceFileSet>> sets;
    int32_t blackChannel = -1;
    int32_t blackInkPercent = 80;
    bool hasChannelInfo = false;
    std::string nColorFieldPattern = "%1CLR_";
    std::vector<int32_t> printOrder;
    // Why the last load failed, with the file's line or element ("file: line 17, decimal
    // comma in \"10,5\""), or, after a load that found no patches or no device values, why
    // there is nothing to print. Empty otherwise.
    std::string loadError;
    // The first ink colour of the file that could not be read ("the colour of the ink
    // \"Orange\": \"60,5\" is not a number"); the readers refuse the file with it.
    std::string colourFault;
    // Report library, CxF3: the device model (CxfDevice::ModelText) of the file just read,
    // when that parse has the nodes a parse of the whole file has.
    bool hasDeviceModel = false;
    std::string deviceModel;

private:
    ReferenceFileSet* getFileSetVertically(unsigned int position, const char* layoutName);
    ReferenceFileSet* getFileSetHorizontally(unsigned int position, const char* layoutName);

    ReferenceFlavour flavour;
    // colorantLab already starts with the four CMYK primaries (SetCMYKLabDefs ran).
    bool cmykPrimariesInColorants = false;
};

// Channel-information header lines ("ChannelInfo<n>" ... "Lab" or "RGB"), shared by the
// colorant table and the CGATS reader.
// True when `line` begins with "ChannelInfo" and contains "Lab" or "RGB".
bool IsChannelInfoLine(const std::string& line);
// Reads one channel-information line into the tokens {name, L, a, b} that AddColorValue
// takes. A "RGB" line is converted to Lab through ColorUtil (6 significant digits); an
// empty name becomes "Dummy". False (tokens untouched) when the line is not a
// channel-information line, holds fewer than three values, or the conversion fails.
bool ParseChannelInfoLine(const std::string& line, std::vector<std::string>& tokens);
// The channel name of a channel-information line (text after the first double quote, up to
// the character before the kind); empty when the line has none.
std::string ChannelInfoName(const std::string& line);
// True when the line names its channel but carries no colour values ("Orange,Lab,"): the
// writer's form for an ink whose colour is unknown.
bool IsNameOnlyChannelInfoLine(const std::string& line);
