#include "support/SnackBarSpy.h"

#include "ui/snackbar/ScaffoldMessenger.h"

namespace velto::test {

SnackBarSpy::SnackBarSpy() : QSignalSpy(&ScaffoldMessenger::key(), &ScaffoldMessenger::snackBarRequested) {}

QStringList SnackBarSpy::texts() const
{
    QStringList out;
    for (const QList<QVariant>& bar : *this)
        out << bar.at(1).toString();
    return out;
}

int SnackBarSpy::duration(const QString& text) const
{
    for (const QList<QVariant>& bar : *this)
        if (bar.at(1).toString() == text)
            return bar.at(2).toInt();
    return -1;
}

}  // namespace velto::test
