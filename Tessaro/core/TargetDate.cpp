/*
 * Supplies the date saved targets carry: a fixed UTC instant when SOURCE_DATE_EPOCH holds a whole
 * non-negative number of seconds, and the local time now otherwise.
 */
#include "TargetDate.h"

#include <QByteArray>
#include <QTimeZone>

std::optional<QDateTime> SourceDateEpoch()
{
    const QByteArray value = qgetenv("SOURCE_DATE_EPOCH").trimmed();
    if (value.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qlonglong seconds = value.toLongLong(&ok);
    if (!ok || seconds < 0)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
}

QDateTime TargetDateTime()
{
    if (const auto fixed = SourceDateEpoch())
        return *fixed;
    return QDateTime::currentDateTime();
}
