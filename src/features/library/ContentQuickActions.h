// Opens the quick actions of a title from a card; when the user chooses "Replay" (a live channel
// with an archive) and the card is still on screen, the channel's catch-up programmes follow.
#pragma once

#include "records/Channel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace velto {

class ContentQuickActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ContentQuickActions(QObject* parent = nullptr) : QObject(parent) {}

    // Returns at once; `context` is the card that asks.
    Q_INVOKABLE void open(QQuickItem* context, const velto::Channel& channel);
};

}  // namespace velto
