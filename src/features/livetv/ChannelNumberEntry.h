// A channel number typed on the main keyboard's or the keypad's digits: the digits gather while
// they come, and a short quiet time after the last one the number is taken and the digits clear.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <optional>

namespace velto {

class ChannelNumberEntry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The live-TV player's controller makes it")
    Q_PROPERTY(QString digits READ digits NOTIFY digitsChanged)

public:
    explicit ChannelNumberEntry(std::chrono::milliseconds commitDelay, QObject* parent = nullptr);

    // The digit of a key ("0" ... "9", the keypad's too), none for any other key.
    static std::optional<int> digitOfKey(int key);

    void setCommitDelay(std::chrono::milliseconds delay) { m_timer.setInterval(delay); }
    const QString& digits() const { return m_digits; }
    // Adds a digit and starts the quiet time again.
    void addDigit(int digit);
    // The page closed: nothing more is taken.
    void close();

signals:
    void digitsChanged();
    // The typed number, once the quiet time is over; digits too many to be a number are dropped.
    void committed(int number);

private:
    void commit();

    QTimer m_timer;
    QString m_digits;
};

}  // namespace velto
