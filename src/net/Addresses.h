// Addresses as text: the shown form that every message and log line uses (no credentials, no
// query), and values encoded as URI components.
#pragma once

#include <QString>
#include <QUrl>

namespace velto {

// An address as it may be shown or logged: no user info, no query, no fragment, no credentials
// in the path segments of provider stream addresses, and no television sign-in code.
QUrl redactedUrl(const QUrl& url);
QString redactedUrlText(const QUrl& url);

// The text with every written form of the address replaced by its shown form.
QString withoutAddress(QString text, const QUrl& url);
// The text as people may read it on a page: every written form of the address, its shown form
// and its host (with its port) replaced by "the server".
QString withoutAnyAddress(QString text, const QUrl& url);

// A value as a URI component: its UTF-8 bytes, with everything but letters, digits and
// "-_.!~*'()" percent-encoded (a blank is %20).
QString encodeUriComponent(const QString& value);

}  // namespace velto
