// Shared piece of the tests that run a target session without a window: a suite whose
// folders all lie in one temporary folder.
#pragma once

#include "SuiteEnvironment.h"

#include <QTemporaryDir>

namespace sessiontest {

// Documents, program, temp and application data folders below `dir`.
inline SuitePlatform PlatformIn(const QTemporaryDir &dir)
{
    SuitePlatform platform;
    platform.documentsFolder = dir.filePath("Documents");
    platform.applicationFolder = dir.filePath("App");
    platform.tempFolder = dir.filePath("Temp");
    platform.appDataOverride = dir.filePath("AppData");
    return platform;
}

} // namespace sessiontest
