#include "features/library/ContentQuickActions.h"

#include "features/catchup/CatchupSheets.h"
#include "ui/widgets/SheetLauncher.h"

#include <QPointer>
#include <QQuickItem>

namespace velto {

void ContentQuickActions::open(QQuickItem* context, const Channel& channel)
{
    QPointer<QQuickItem> card(context);
    openSheet(context, QStringLiteral("features/library/ContentQuickActionsSheet.qml"),
              {{QStringLiteral("channel"), QVariant::fromValue(channel)}}, [card](const QVariant& result) {
                  // "Replay" hands the channel back; its programmes open only over a card still
                  // on screen.
                  if (result.canConvert<Channel>() && card && card->window() && card->isVisible())
                      showCatchupProgramsSheet(card, result.value<Channel>());
              });
}

}  // namespace velto
