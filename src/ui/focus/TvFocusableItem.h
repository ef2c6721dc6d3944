// The behaviour under TvFocusable: a focus holder that tells whether it (or something inside it)
// has the focus, hands every key event first to the caller's handler, then turns Select and
// Enter into one `tap` per press (key repeats are not presses). Keys it does not handle go on to
// the items around it, so the arrow keys reach the focus groups (TvFocus).
#pragma once

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QKeyEvent;

namespace velto {

// A key event as the caller's handler of a TvFocusable sees it; accepting it keeps it there.
class TvKeyEvent : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int key READ key CONSTANT)
    Q_PROPERTY(int modifiers READ modifiers CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(bool isAutoRepeat READ isAutoRepeat CONSTANT)
    Q_PROPERTY(bool pressed READ pressed CONSTANT)
    Q_PROPERTY(bool accepted READ accepted WRITE setAccepted)

public:
    TvKeyEvent(const QKeyEvent& event, QObject* parent = nullptr);

    int key() const { return m_key; }
    int modifiers() const { return m_modifiers; }
    QString text() const { return m_text; }
    bool isAutoRepeat() const { return m_autoRepeat; }
    // A key-down or repeat event (false for a release).
    bool pressed() const { return m_pressed; }
    bool accepted() const { return m_accepted; }
    void setAccepted(bool accepted) { m_accepted = accepted; }

private:
    int m_key;
    int m_modifiers;
    QString m_text;
    bool m_autoRepeat;
    bool m_pressed;
    bool m_accepted = false;
};

class TvFocusableItem : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(TvFocusableBase)
    Q_PROPERTY(bool autofocus READ autofocus WRITE setAutofocus NOTIFY autofocusChanged)
    Q_PROPERTY(bool isFocused READ isFocused NOTIFY isFocusedChanged)
    Q_PROPERTY(bool tappable READ tappable NOTIFY tappableChanged)

public:
    explicit TvFocusableItem(QQuickItem* parent = nullptr);

    bool autofocus() const { return m_autofocus; }
    void setAutofocus(bool autofocus);
    bool isFocused() const { return m_isFocused; }
    // Whether a tap action is given (something handles `tap`).
    bool tappable() const { return m_tappable; }

    // Whether the key is one that runs the tap action.
    static bool isActivationKey(int key);

signals:
    void autofocusChanged();
    void isFocusedChanged();
    void tappableChanged();
    // The tap action: a click, or a press of Select or Enter while focused.
    void tap();
    // Every key event that reaches the item, before its own handling.
    void keyEvent(velto::TvKeyEvent* event);

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;

private:
    bool offerToCaller(QKeyEvent* event);
    void updateTappable();
    void takeAutofocus();

    bool m_autofocus = false;
    bool m_autofocusDone = false;
    bool m_isFocused = false;
    bool m_tappable = false;
};

}  // namespace velto
