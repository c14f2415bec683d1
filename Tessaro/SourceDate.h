// The time stamped into saved files. With SOURCE_DATE_EPOCH set to a number of seconds
// since 1970 (the reproducible-builds convention) every stamp comes from it, so two saves
// of the same target give the same bytes; otherwise the current time.
#pragma once

#include <QDateTime>

#include <ctime>
#include <optional>

// SOURCE_DATE_EPOCH when it holds a whole number of seconds, else nothing.
std::optional<std::time_t> SourceDateEpoch();
// SOURCE_DATE_EPOCH in local time, else the current local time.
QDateTime SourceDateOrNow();
