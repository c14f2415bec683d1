// One validation finding.
#include "ErrorWarningItem.h"

// Keeps the kind, title and description as given; the finding has no QObject parent.
ErrorWarningItem::ErrorWarningItem(int kind, const QString &title, const QString &description)
    : QObject(nullptr), m_kind(kind), m_title(title), m_description(description)
{
}
