// The settings' downloads row: its subtitle follows the download state live (one running
// download, else none completed, else the number available offline), and it opens the
// downloads page.
#pragma once

#include "l10n/Localization.h"
#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace velto {

class DownloadsRowController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)

public:
    explicit DownloadsRowController(QObject* parent = nullptr) : QObject(parent) {}

    QString subtitle() const;
    // "Downloading..." while one runs, else "No downloads yet" without a completed one, else
    // "3 available offline".
    static QString subtitleFor(int downloading, int completed, const AppLocalizations& texts);

    Q_INVOKABLE void open();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void changed();

private:
    QPointer<Container> m_container;
    Subscription m_downloads;
};

}  // namespace velto
