// The HTTP client's enumerations as variants, for the columns of tests' data tables.
#pragma once

#include "net/HttpClient.h"

#include <QMetaType>

Q_DECLARE_METATYPE(velto::HttpException::Type)
Q_DECLARE_METATYPE(velto::HttpException::Cause)
Q_DECLARE_METATYPE(velto::ResponseType)
