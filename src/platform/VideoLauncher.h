// Hands a video address (a trailer) to the system's default handler, outside the application,
// and forgets the preferred outside video application.
#pragma once

#include "base/Errors.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

namespace velto {

class UrlFormatError : public AppException {
public:
    using AppException::AppException;
};

class TokenStorage;

class VideoLauncher {
public:
    VideoLauncher() = delete;

    // Preference key of the preferred outside application; nothing on this build writes it.
    static constexpr auto kPreferredVideoApp = "preferred_video_app";

    // Opens an http or https address with the system's handler (usually the browser); whether
    // the system launched it is not reported. Another scheme completes without launching (a
    // file address handed to the system could run a program). A text that is not a valid URL
    // fails with UrlFormatError.
    static QCoro::Task<> launch(QString url);
    // Removes the preferred outside application from the preference store.
    static QCoro::Task<> resetPreference(std::shared_ptr<TokenStorage> storage);

    // What asks the system to open an address; true when it did. Tests put their own in; an
    // empty function puts the system's back (QDesktopServices::openUrl).
    using SystemOpener = std::function<bool(const QUrl&)>;
    static void setSystemOpener(SystemOpener opener);
};

}  // namespace velto
