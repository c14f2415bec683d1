// Tests of Utils, ErrorHandler and the small exports: splitting, DOC folder paths,
// constants, the version text and the setters.
#include "ErrorHandler.h"
#include "Tintlibdoc.h"
#include "GFileFormatTool.h"
#include "Utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(UtilsSplit, KeepsEmptyPieces)
{
    struct Case
    {
        const char* text;
        const char* separator;
        std::vector<std::string> pieces;
    };
    // Split returns the number of pieces and keeps empty pieces at the start, middle and end. An
    // empty text gives one empty piece. A separator of two characters is matched as a whole, and
    // an empty separator leaves the text in one piece.
    const Case cases[] = {
        {"a|b||c", "|", {"a", "b", "", "c"}},
        {"", "|", {""}},
        {"|", "|", {"", ""}},
        {"abc", "|", {"abc"}},
        {"a|", "|", {"a", ""}},
        {"0.1 0.2 ", " ", {"0.1", "0.2", ""}},
        {"a<>b<><>", "<>", {"a", "b", "", ""}},
        {"a|b", "", {"a|b"}},
    };
    for (const Case& c : cases) {
        // The list starts with a stale entry, so the checks show Split replaces the list instead
        // of appending to it.
        std::vector<std::string> list = {"stale"};
        EXPECT_EQ(Utils::Split(c.text, list, c.separator), int(c.pieces.size())) << c.text;
        EXPECT_EQ(list, c.pieces) << c.text;
    }
}

TEST(UtilsPaths, FoldersBelowTheDocFolder)
{
    // The first argument does not affect the result. Each path is the DOC folder plus a fixed
    // subfolder, joined with '/'.
    EXPECT_EQ(Utils::GetReferencesPathRelatedToDOCFolder("ignored", "/data/DOC"), "/data/DOC/References");
    EXPECT_EQ(Utils::GetDOCReferencesPathRelatedToDOCFolder("", "/data/DOC"), "/data/DOC/DOCReferences");
    EXPECT_EQ(Utils::GetDOCTolerancesPathRelatedToDOCFolder("x", "/data/DOC"), "/data/DOC/Tolerances");
}

TEST(UtilsConstants, NamesAndValues)
{
    // -1 marks a statistic that was not computed. The tolerance tests rely on this, since such a
    // value stays below a non-negative limit.
    EXPECT_EQ(Utils::UNCOMPUTED_DOUBLE_VALUE, -1.0);
    EXPECT_STREQ(GFileFormatTool::kHorizontalDefault, "QUORVANE - Horizontal (default)");
    EXPECT_STREQ(GFileFormatTool::kHorizontalRightLeft, "QUORVANE - Horizontal (right left)");
    EXPECT_STREQ(GFileFormatTool::kDensity, "QUORVANE Density");
    EXPECT_STREQ(GFileFormatTool::kVerticalLeftRight, "QUORVANE - Vertical (left - right), ProfileMaker Reference File");
    EXPECT_STREQ(GFileFormatTool::kVerticalRightLeft, "QUORVANE - Vertical (right - left)");
    EXPECT_EQ(int(Utils::eCIE1976), 0);
    EXPECT_EQ(int(Utils::eCMC11), 1);
    EXPECT_EQ(int(Utils::eCMC21), 2);
    EXPECT_EQ(int(Utils::eCIE1994), 3);
    EXPECT_EQ(int(Utils::eCIEDE2000), 4);
}

TEST(Exports, VersionTextIsStable)
{
    // Every call returns the same pointer, and its text stays the same across calls.
    const char* first = Tintora_Get_s_pDll_DOC_Version();
    EXPECT_STREQ(first, "Tintlibdoc Version: 1.06");
    EXPECT_EQ(Tintora_Get_s_pDll_DOC_Version(), first);
    EXPECT_STREQ(Tintora_Get_s_pDll_DOC_Version(), "Tintlibdoc Version: 1.06");
}

TEST(Exports, AppVersionIsCopied)
{
    std::string text = "Host 7.2";
    Tintora_DOC_SetAppVersion(text.c_str());
    // The caller's buffer is overwritten after the call, so the stored text must have been copied.
    text = "changed";
    EXPECT_EQ(Utils::appVersion, "Host 7.2");
    // A null pointer clears the stored version to an empty string.
    Tintora_DOC_SetAppVersion(nullptr);
    EXPECT_EQ(Utils::appVersion, "");
}

namespace
{
int gCalls = 0;
std::string gLast;
// Each call counts itself and records the message it was given, so a test can check how many
// reports arrived and which came last.
int Count(char const* message)
{
    ++gCalls;
    gLast = message;
    return 42;
}
}

TEST(ErrorHandlerTest, ForwardsToTheCallbackOrStaysSilent)
{
    // With no callback set, reporting does nothing, and the free ReportError accepts a null
    // handler.
    ErrorHandler silent;
    silent.ReportError("nobody listens");
    ReportError(nullptr, "nobody either");
    // The counter is reset after the silent calls, so the count below covers only the two reports
    // made with a callback.
    gCalls = 0;
    ErrorHandler handler;
    EXPECT_TRUE(handler.Tintora_SetErrorHandler(&Count));
    handler.ReportError(std::string("one"));
    ReportError(&handler, "two");
    EXPECT_EQ(gCalls, 2);
    EXPECT_EQ(gLast, "two");
    // The global setter returns true both when a callback is given and when it is cleared with
    // nullptr.
    EXPECT_TRUE(Tintora_DOC_SetErrorHandler(&Count));
    EXPECT_TRUE(Tintora_DOC_SetErrorHandler(nullptr));
}
