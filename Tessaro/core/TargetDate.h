#pragma once
// The date and time a saved target carries (page text, reference CREATED, page file
// headers, archive entries).
//
// Reproducible saves: when SOURCE_DATE_EPOCH (seconds since 1970-01-01 UTC, the
// reproducible-builds convention) is set to a whole number, every date comes from it, in
// UTC, so two saves of the same target are byte-identical.

#include <QDateTime>

#include <optional>

// The date of SOURCE_DATE_EPOCH; empty when the variable is unset or not a whole number of
// seconds.
std::optional<QDateTime> SourceDateEpoch();

// SOURCE_DATE_EPOCH's date when set, else the local time now.
QDateTime TargetDateTime();
