/*
 * Turns digit keys into one number: each digit restarts a single-shot timer, whose timeout hands
 * over the gathered digits and empties them.
 */
#include "features/livetv/ChannelNumberEntry.h"

namespace velto {

ChannelNumberEntry::ChannelNumberEntry(std::chrono::milliseconds commitDelay, QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(commitDelay);
    connect(&m_timer, &QTimer::timeout, this, &ChannelNumberEntry::commit);
}

std::optional<int> ChannelNumberEntry::digitOfKey(int key)
{
    // The keypad's digits are the same keys with the keypad modifier.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key - Qt::Key_0;
    return std::nullopt;
}

void ChannelNumberEntry::addDigit(int digit)
{
    m_digits += QString::number(digit);
    emit digitsChanged();
    m_timer.start();
}

void ChannelNumberEntry::commit()
{
    bool isNumber = false;
    const int number = m_digits.toInt(&isNumber);
    // Cleared before committed() goes out, so a slot on that signal already finds no digits. Ten
    // nines overflow an int: isNumber is false and no number is sent.
    m_digits.clear();
    emit digitsChanged();
    if (isNumber)
        emit committed(number);
}

void ChannelNumberEntry::close()
{
    m_timer.stop();
}

}  // namespace velto
