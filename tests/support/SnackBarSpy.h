// The snack bars the application asks for from the moment the spy is made, in order.
#pragma once

#include <QSignalSpy>
#include <QStringList>

namespace velto::test {

class SnackBarSpy : public QSignalSpy {
public:
    SnackBarSpy();

    QStringList texts() const;
    // The duration asked for the first bar with that text; -1 when none had it.
    int duration(const QString& text) const;
};

}  // namespace velto::test
