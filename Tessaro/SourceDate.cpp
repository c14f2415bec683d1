/*
 * Parses SOURCE_DATE_EPOCH into seconds and builds the save time from it, falling back to the
 * current local time.
 */
#include "SourceDate.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

std::optional<std::time_t> SourceDateEpoch()
{
    const char *text = std::getenv("SOURCE_DATE_EPOCH");
    if (!text || !*text)
        return std::nullopt;
    long long seconds = 0;
    const char *end = text + std::strlen(text);
    const auto result = std::from_chars(text, end, seconds);
    // Trailing text such as "12x" leaves ptr short of end, so part-numbers are refused just like
    // out-of-range ones.
    if (result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    return static_cast<std::time_t>(seconds);
}

QDateTime SourceDateOrNow()
{
    if (const auto epoch = SourceDateEpoch())
        return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(*epoch));
    return QDateTime::currentDateTime();
}
