/*
 * Works out where a page move lands from plain numbers in target, which move fills from the
 * Flickable's properties before it sets contentY at once, without a glide.
 */
#include "ui/focus/PageScroll.h"

#include <QQuickItem>
#include <algorithm>

namespace velto {

qreal PageScroll::target(Move move, qreal contentY, qreal originY, qreal contentHeight, qreal viewHeight, qreal topMargin,
                         qreal bottomMargin)
{
    const qreal top = originY - topMargin;
    // Content shorter than the view would put the end before the top, and clamp needs them in
    // order. Origin 0, no margins, content 500, view 800: max(0, -300) = 0.
    const qreal end = std::max(top, originY + contentHeight + bottomMargin - viewHeight);
    switch (move) {
    case PageDown:
        return std::clamp(contentY + viewHeight, top, end);
    case PageUp:
        return std::clamp(contentY - viewHeight, top, end);
    case Top:
        return top;
    case End:
        return end;
    }
    return contentY;
}

bool PageScroll::move(QQuickItem* flickable, Move move)
{
    if (!flickable || flickable->height() <= 0)
        return false;
    const auto number = [flickable](const char* name) { return flickable->property(name).toReal(); };
    const qreal from = number("contentY");
    const qreal to = target(move, from, number("originY"), number("contentHeight"), flickable->height(), number("topMargin"),
                            number("bottomMargin"));
    // qFuzzyCompare is relative and fails against 0, a common position, hence the shift by 1.
    if (qFuzzyCompare(from + 1, to + 1))
        return false;
    flickable->setProperty("contentY", to);
    return true;
}

}  // namespace velto
