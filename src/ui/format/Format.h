// How the pages write values as text.
#pragma once

#include <QString>

namespace velto {

// A byte count in binary units with the views' precision: "500 B", "1.5 KB", "700.0 MB", "1.40 GB".
QString formatBytes(qint64 bytes);

}  // namespace velto
