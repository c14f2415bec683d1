#pragma once
// Saves within the scope of a FixedSaveDate carry one fixed date (SOURCE_DATE_EPOCH), so
// saves compared byte for byte cannot differ by the time they were made, not even across
// a second boundary. The variable is removed again on every way out of the scope.

#include <QByteArray>
#include <QtGlobal>

namespace datetest {

class FixedSaveDate
{
public:
    // `epoch`: whole seconds since 1970-01-01 UTC (the default is 2023-11-14 22:13:20 UTC).
    explicit FixedSaveDate(const char *epoch = "1700000000") { qputenv("SOURCE_DATE_EPOCH", epoch); }
    ~FixedSaveDate() { qunsetenv("SOURCE_DATE_EPOCH"); }
    FixedSaveDate(const FixedSaveDate &) = delete;
    FixedSaveDate &operator=(const FixedSaveDate &) = delete;
};

} // namespace datetest
