// A load of the image cache waited for, as the tests of its pictures make them.
#pragma once

#include "support/TestSupport.h"
#include "ui/images/NetworkImages.h"

#include <QImage>
#include <QString>

namespace velto::test {

struct Loaded {
    QImage image;
    QString error;
    bool done = false;
};

// The load of `url` at `size` once it is delivered (or a failure saying it was not in time).
inline Loaded load(const QString& url, QSize size, int timeoutMs = 10000)
{
    Loaded out;
    NetworkImageCache::instance().load(url, size, [&](QImage image, QString error) {
        out.image = image;
        out.error = error;
        out.done = true;
    });
    if (!waitUntil([&] { return out.done; }, timeoutMs))
        out.error = QStringLiteral("the load did not finish in time");
    return out;
}

}  // namespace velto::test
