/*
 * Picks a column count by width, testing the widest step first: 1599 gives 6, 1600 gives 8.
 */
#include "ui/theme/Responsive.h"

namespace velto {

int Responsive::gridCrossAxisCount(QSizeF size)
{
    const qreal w = size.width();
    if (w >= 1600)
        return 8;
    if (w >= 1200)
        return 6;
    if (w >= 900)
        return 5;
    if (w >= 600)
        return 4;
    return 3;
}

}  // namespace velto
