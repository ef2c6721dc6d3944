/*
 * Opens the programme sheet for a channel; the item it is opened from also becomes the opener the
 * sheet is given.
 */
#include "features/catchup/CatchupSheets.h"

#include "ui/widgets/SheetLauncher.h"

namespace velto {

QObject* showCatchupProgramsSheet(QQuickItem* context, const Channel& channel)
{
    return openSheet(context, QStringLiteral("features/catchup/CatchupProgramsSheet.qml"),
              {{QStringLiteral("channel"), QVariant::fromValue(channel)},
               {QStringLiteral("opener"), QVariant::fromValue(static_cast<QObject*>(context))}});
}

}  // namespace velto
