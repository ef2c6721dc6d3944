/*
 * Drives one libmpv session: the control methods send it commands and properties, and readEvents()
 * drains its event queue and turns what it finds into stored state and signals. A load is issued
 * only when the session has a render context; until then the latest one waits in m_pendingLoad.
 * Request headers and the restriction on downloaded files are applied later, while libmpv holds
 * the load in a hook. The entry id of the latest load tells its events from those of earlier
 * items. After release() m_player is null, which marks the player as disposed.
 */
#include "features/player/engine/MediaKitPlayer.h"

#include "features/player/engine/MpvProperties.h"
#include "features/player/engine/MpvSession.h"

#include <QDebug>
#include <QFileInfo>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRegularExpression>
#include <QUrl>
#include <QVariantMap>
#include <vector>

namespace velto {

namespace {

// Request headers go in through the load hook, as a file-local list (values may hold commas).
constexpr uint64_t kLoadHook = 1000;

// Subtitle codecs that are pictures: libmpv draws them into the video; the view draws text ones.
const QStringList kPictureSubtitleCodecs = {
    QStringLiteral("hdmv_pgs_subtitle"), QStringLiteral("dvd_subtitle"), QStringLiteral("dvb_subtitle"),
    QStringLiteral("dvb_teletext"), QStringLiteral("xsub"),
};

// An unavailable property arrives without the flag format and so reads as false; its data is not
// touched.
bool flagOf(const mpv_event_property& p) { return p.format == MPV_FORMAT_FLAG && *static_cast<int*>(p.data) != 0; }

// Nothing is returned for an unavailable value; handleProperty() then falls back to 0.
std::optional<double> doubleOf(const mpv_event_property& p)
{
    if (p.format != MPV_FORMAT_DOUBLE)
        return std::nullopt;
    return *static_cast<double*>(p.data);
}

QVariant nodeOf(const mpv_event_property& p)
{
    if (p.format != MPV_FORMAT_NODE)
        return {};
    return mpvNodeToVariant(*static_cast<mpv_node*>(p.data));
}

bool isHeaderToken(const QString& name)
{
    static const QRegularExpression token(QStringLiteral("^[!#$%&'*+.^_`|~0-9A-Za-z-]+$"));
    return token.match(name).hasMatch();
}

// "Name: value" entries; a header that could split the request (line breaks) is left out.
QList<QByteArray> headerEntries(const HttpHeaders& headers)
{
    QList<QByteArray> entries;
    for (const auto& [name, value] : headers) {
        // The entry is handed to libmpv as a C string, which a null character would cut short.
        if (!isHeaderToken(name) || value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')) ||
            value.contains(QChar(0))) {
            // Only the first 40 characters of the name are logged, and the value is kept out, as
            // it may be a credential.
            qDebug().noquote() << "[Player] request header left out (not a valid header):" << name.left(40);
            continue;
        }
        entries.append((name + QStringLiteral(": ") + value).toUtf8());
    }
    return entries;
}

}  // namespace

// Shortens each address in a text for logs and error messages. Scheme and host stay, user
// information goes, and of the path only the last segment is shown: "/live/42/index.m3u8" has
// three segments and becomes "/…/index.m3u8", while "/index.m3u8" stays whole. A query or fragment
// becomes "?…".
QString redactUrls(const QString& text)
{
    static const QRegularExpression url(QStringLiteral(R"(\b([a-zA-Z][a-zA-Z0-9+.-]*)://([^\s/?#]+)([^\s?#]*)([?#]\S*)?)"));
    QString result;
    qsizetype last = 0;
    auto it = url.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        result += text.mid(last, m.capturedStart() - last);
        QString authority = m.captured(2);
        // Cuts at the last "@", since a password may hold one too: "a:b@c@host" leaves "host".
        if (const auto at = authority.lastIndexOf(QLatin1Char('@')); at >= 0)
            authority = authority.mid(at + 1);
        QString path = m.captured(3);
        // A trailing full stop belongs to the sentence, not the address.
        QString tail;
        while (path.endsWith(QLatin1Char('.')) || path.endsWith(QLatin1Char(','))) {
            // Prepending keeps the order: from "/a.," first the comma and then the full stop is
            // taken, which gives the tail ".,".
            tail.prepend(path.back());
            path.chop(1);
        }
        const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        QString shown = m.captured(1) + QStringLiteral("://") + authority;
        if (segments.size() == 1)
            shown += QLatin1Char('/') + segments.front();
        else if (segments.size() > 1)
            shown += QStringLiteral("/…/") + segments.back();
        if (m.capturedLength(4) > 0)
            shown += QStringLiteral("?…");
        result += shown + tail;
        // The next round copies the plain text from here up to the following address; what is left
        // after the last one is added below the loop.
        last = m.capturedEnd();
    }
    result += text.mid(last);
    return result;
}

// Decides which engine errors reach the listeners. The listed modules count whatever they say,
// ffmpeg only when its text starts with "tcp:", so the caller has to trim leading spaces first.
bool isPlayerErrorMessage(const QString& module, const QString& text)
{
    static const QStringList modules = {QStringLiteral("file"), QStringLiteral("vd"), QStringLiteral("ad"),
                                        QStringLiteral("cplayer"), QStringLiteral("stream")};
    if (modules.contains(module))
        return true;
    return module == QLatin1String("ffmpeg") && text.startsWith(QLatin1String("tcp:"));
}

// Stream schemes are accepted for every load, local files only when the caller marks the address
// as a downloaded file.
bool isOpenableAddress(const QString& address, bool downloadedFile)
{
    for (const char* scheme : kStreamSchemes)
        if (address.startsWith(QLatin1String(scheme) + QStringLiteral("://"), Qt::CaseInsensitive))
            return true;
    if (!downloadedFile)
        return false;
    // libmpv reads "file:" without "//" as a relative path.
    if (address.startsWith(QLatin1String("file://"), Qt::CaseInsensitive)) {
        // A host in a file URL names another machine, so only an empty one passes.
        const QUrl url(address);
        return url.isLocalFile() && url.host().isEmpty();
    }
    // A relative path is refused, because its meaning would depend on the working directory.
    return QFileInfo(address).isAbsolute();
}

MediaKitPlayer::MediaKitPlayer(QObject* parent) : UnifiedPlayer(parent), m_player(MpvSession::create())
{
    mpv_handle* handle = m_player->handle();
    // The id goes along as the event's user data; handleProperty() casts it back to choose the
    // case.
    for (const auto& o : mpv::kObserved)
        mpv_observe_property(handle, static_cast<uint64_t>(o.id), o.name, o.format);
    mpv_request_log_messages(handle, mpv::kLogError);
    // From now on libmpv holds each load until the hook event is answered with
    // mpv_hook_continue().
    mpv_hook_add(handle, kLoadHook, mpv::kOnLoad, 0);

    m_positionThrottle.setSingleShot(true);
    m_positionThrottle.setInterval(kPositionNotifyIntervalMs);
    // Ends one quiet interval for QML. If the position moved meanwhile, it is notified once and a
    // new interval starts; otherwise the timer rests, and the next change is told at once.
    connect(&m_positionThrottle, &QTimer::timeout, this, [this] {
        if (!m_positionDirty)
            return;
        m_positionDirty = false;
        m_positionThrottle.start();
        emit positionChanged();
    });

    m_coreIdleTimer.setSingleShot(true);
    m_coreIdleTimer.setInterval(kIdleIsWaitMs);
    // Fires only when core-idle was not reported anew for the whole interval, so a short idle
    // around a pause or resume does not show as buffering.
    connect(&m_coreIdleTimer, &QTimer::timeout, this, [this] {
        m_coreIdleLasted = m_coreIdle;
        publishBuffering();
    });

    // Comes last so that the callbacks find the observers, the hook and the timers in place.
    m_player->attach(this, [this] { readEvents(); }, [this](bool ready) { onRenderContext(ready); });
}

// After dispose() m_player is already null, so the engine is not released twice.
MediaKitPlayer::~MediaKitPlayer()
{
    if (m_player)
        release();
}

mpv_handle* MediaKitPlayer::nativePlayer() const
{
    return m_player ? m_player->handle() : nullptr;
}

// Each control method calls this first, because command() and setProperty() use m_player without a
// check.
void MediaKitPlayer::ensureUsable() const
{
    if (!m_player)
        throw PlayerDisposedError();
}

// Adds the terminating null that libmpv expects, so callers list only the words. A refusal is
// logged here and returned as a negative status, which callers may ignore.
int MediaKitPlayer::command(std::initializer_list<const char*> args)
{
    std::vector<const char*> list(args);
    list.push_back(nullptr);
    const int status = mpv_command(m_player->handle(), list.data());
    if (status < 0)
        qDebug().noquote() << "[Player] libmpv refused the command" << list.front() << ":" << mpv_error_string(status);
    return status;
}

bool MediaKitPlayer::setProperty(const char* name, const QString& value)
{
    const int status = mpv_set_property_string(m_player->handle(), name, value.toUtf8().constData());
    if (status < 0) {
        qDebug().noquote() << "[Player] libmpv refused" << name << "=" << value << ":" << mpv_error_string(status);
        return false;
    }
    return true;
}

// An address that is refused is reported through errorStream, not thrown; only a disposed player
// throws.
QCoro::Task<> MediaKitPlayer::open(QString url, OpenOptions options)
{
    ensureUsable();
    if (!isOpenableAddress(url, options.downloadedFile)) {
        refuseLoad(url);
        co_return;
    }
    Load load{std::move(url), std::move(options)};
    if (m_player->hasRenderContext()) {
        // A load still waiting is older than this one and must not be issued after it.
        m_pendingLoad.reset();
        issueLoad(std::move(load));
    } else {
        if (!m_pendingLoad)
            qDebug() << "[Player] the load waits for the video view";
        // Only one load can wait: a second open() before the view is ready replaces the first.
        m_pendingLoad = std::move(load);
    }
    co_return;
}

void MediaKitPlayer::onRenderContext(bool ready)
{
    if (!m_player || !ready || !m_pendingLoad)
        return;
    // Taken out before it is issued: issueLoad() emits signals, and a handler that calls open()
    // must not meet the old load again.
    Load load = std::move(*m_pendingLoad);
    m_pendingLoad.reset();
    issueLoad(std::move(load));
}

void MediaKitPlayer::refuseLoad(const QString& url)
{
    const QString shown = redactUrls(url);
    qDebug().noquote() << "[Player] not opened, not a stream address:" << shown;
    // As a load that fails: whatever was loaded or waiting is replaced by nothing.
    m_pendingLoad.reset();
    if (m_hasItem) {
        command({mpv::kStop});
        m_hasItem = false;
        m_awaitingRestart = false;
        // No entry has this id, so late events of the stopped item no longer match.
        m_loadingEntryId = -1;
        publishPlaying(false);
        publishBuffering();
    }
    // Told on a later turn of the event loop, as libmpv's own load failures are.
    QMetaObject::invokeMethod(
        this, [this, shown] { emit errorStream(QStringLiteral("Cannot open %1: not a stream address").arg(shown)); },
        Qt::QueuedConnection);
}

// Replaces the current item. What the load hook needs is stored first, because libmpv asks for it
// only later, in an event that handleLoadHook() answers.
void MediaKitPlayer::issueLoad(Load load)
{
    m_loadingHeaders = std::move(load.options.httpHeaders);
    m_loadingLive = load.options.live;
    m_loadingDownloadedFile = load.options.downloadedFile;
    // Until libmpv has returned the new id, no event can be taken for one of this load.
    m_loadingEntryId = -1;
    // Set again by the start event of this very entry; until then a reported end of file is taken
    // as the previous item's and ignored.
    m_itemStarted = false;
    forgetChosenTracks();
    const QByteArray url = load.url.toUtf8();
    const char* args[] = {mpv::kLoadfile, url.constData(), mpv::kReplace, nullptr};
    mpv_node result;
    // The variant with a result is used because it returns the id of the new playlist entry. On
    // failure there is no result to free.
    const int status = mpv_command_ret(m_player->handle(), args, &result);
    if (status < 0) {
        qDebug().noquote() << "[Player] libmpv refused the load:" << mpv_error_string(status);
        emit errorStream(QStringLiteral("Cannot open %1: %2").arg(redactUrls(load.url), QString::fromUtf8(mpv_error_string(status))));
        return;
    }
    m_loadingEntryId = mpvNodeToVariant(result).toMap().value(QString::fromLatin1(mpv::kPlaylistEntryIdMember), -1).toLongLong();
    // libmpv allocated the contents, so they are freed here, after the id has been read.
    mpv_free_node_contents(&result);
    m_hasItem = true;
    m_awaitingRestart = true;
    // Pause belongs to the player, not the item: left on by the previous item, it would hold the
    // new one too.
    setProperty(mpv::kPause, QStringLiteral("no"));
    // Told at once, since no pause event need come when pause was already off.
    publishPlaying(true);
}

QCoro::Task<> MediaKitPlayer::play()
{
    ensureUsable();
    // The playing state is not set here; it follows when libmpv reports the changed pause
    // property. The same holds for pause() and playOrPause().
    setProperty(mpv::kPause, QStringLiteral("no"));
    co_return;
}

QCoro::Task<> MediaKitPlayer::pause()
{
    ensureUsable();
    setProperty(mpv::kPause, QStringLiteral("yes"));
    co_return;
}

QCoro::Task<> MediaKitPlayer::playOrPause()
{
    ensureUsable();
    // libmpv flips its own value, so the result does not depend on m_paused, which may lag behind.
    command({mpv::kCycle, mpv::kPause});
    co_return;
}

QCoro::Task<> MediaKitPlayer::stop()
{
    ensureUsable();
    m_pendingLoad.reset();
    // With no item, a later pause event only updates m_paused and cannot announce playback.
    m_hasItem = false;
    m_awaitingRestart = false;
    m_loadingEntryId = -1;
    m_loadingHeaders.reset();
    command({mpv::kStop});
    command({mpv::kPlaylistClear});
    // Written while the item is still loaded, "auto" would resolve to the track in use and stick
    // to the next item: the engine is told once the item is gone.
    m_selectionResetPending = true;
    forgetChosenTracks();
    publishActiveTrack({});
    publishPlaying(false);
    // Computed from m_hasItem and m_playing, so it has to follow the changes to both.
    publishBuffering();
    co_return;
}

// Called on idle, at the end of a file and in the load hook. Whichever comes first after stop()
// writes the tracks back to automatic; the flag turns the others into no-ops.
void MediaKitPlayer::resetEngineSelection()
{
    if (!m_selectionResetPending)
        return;
    m_selectionResetPending = false;
    for (const char* kind : {mpv::kVideoTrack, mpv::kAudioTrack, mpv::kSubtitleTrack})
        setProperty(kind, QString::fromLatin1(kAutoTrackId));
}

QCoro::Task<> MediaKitPlayer::seek(Duration position)
{
    ensureUsable();
    // Duration counts microseconds and libmpv takes seconds: 1500000 becomes "1.500000". The fixed
    // format avoids exponents for long or tiny values.
    const QByteArray seconds = QByteArray::number(static_cast<double>(position.count()) / 1e6, 'f', 6);
    command({mpv::kSeek, seconds.constData(), mpv::kAbsolute});
    co_return;
}

QCoro::Task<> MediaKitPlayer::setRate(double rate)
{
    ensureUsable();
    // Written as a negation so that NaN is refused too; "rate <= 0" would let it through.
    if (!(rate > 0))
        throw PlayerError(QStringLiteral("The playback rate must be above 0"));
    // Seventeen significant digits are enough to give back the same double.
    setProperty(mpv::kSpeed, QString::number(rate, 'g', 17));
    co_return;
}

// Looks the track up by id in the current list and publishes the list's entry rather than the
// caller's. An id that is not there is ignored without an error.
QCoro::Task<> MediaKitPlayer::setAudioTrack(UnifiedAudioTrack track)
{
    ensureUsable();
    const auto& audio = m_tracks.audio();
    const auto found = std::find_if(audio.begin(), audio.end(), [&](const UnifiedAudioTrack& t) { return t.id() == track.id(); });
    if (found == audio.end())
        co_return;
    const UnifiedAudioTrack chosen = *found;
    setProperty(mpv::kAudioTrack, chosen.id());
    // From now on publishEngineSelection() keeps this choice over what the engine's lists report.
    m_audioChosen = true;
    publishActiveTrack({m_activeTrack.video(), chosen, m_activeTrack.subtitle()});
}

QCoro::Task<> MediaKitPlayer::setSubtitleTrack(UnifiedSubtitleTrack track)
{
    ensureUsable();
    UnifiedSubtitleTrack chosen = track;
    // These two ids are settings rather than list entries to look up, so they are passed on as
    // given; another id must be in the current list.
    if (track.id() != QLatin1String(kNoTrackId) && track.id() != QLatin1String(kAutoTrackId)) {
        const auto& subtitles = m_tracks.subtitle();
        const auto found = std::find_if(subtitles.begin(), subtitles.end(),
                                        [&](const UnifiedSubtitleTrack& t) { return t.id() == track.id(); });
        if (found == subtitles.end())
            co_return;
        chosen = *found;
    }
    setProperty(mpv::kSubtitleTrack, chosen.id());
    m_subtitleChosen = true;
    publishActiveTrack({m_activeTrack.video(), m_activeTrack.audio(), chosen});
}

QCoro::Task<> MediaKitPlayer::applyConfiguration(PropertyMap properties)
{
    ensureUsable();
    // A refused value is logged by setProperty; the rest are still written.
    for (const auto& [name, value] : properties)
        setProperty(name.toUtf8().constData(), value);
    co_return;
}

QQuickItem* MediaKitPlayer::buildVideoWidget(QQuickItem* parent, const QString& key)
{
    ensureUsable();
    // The view is created in the parent's engine and context, so a parent outside a QML scene
    // cannot be used.
    QQmlEngine* engine = parent ? qmlEngine(parent) : nullptr;
    if (!engine)
        throw PlayerError(QStringLiteral("The video view needs a parent item in a QML scene"));
    QQmlComponent component(engine);
    component.setData("import Velto\nVideoView {}\n", QUrl());
    // Creation is split in two so that the name, player and parents are set before
    // completeCreate() finishes the bindings and runs the completion handlers.
    QObject* object = component.beginCreate(qmlContext(parent));
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item) {
        // The component may have produced an object that is not an item; deleting null is harmless
        // when it produced none.
        delete object;
        throw PlayerError(QStringLiteral("The video view cannot be created: %1").arg(component.errorString()));
    }
    item->setObjectName(key);
    item->setProperty("player", QVariant::fromValue(static_cast<UnifiedPlayer*>(this)));
    // The two parents differ: the first owns the view and deletes it, the second places it in the
    // visual scene.
    item->setParent(parent);
    item->setParentItem(parent);
    component.completeCreate();
    return item;
}

// May be called repeatedly; unlike the other controls it does not throw once the player is gone.
QCoro::Task<> MediaKitPlayer::dispose()
{
    if (m_player)
        release();
    co_return;
}

void MediaKitPlayer::release()
{
    // Moved out first, so that readEvents(), onRenderContext() and ensureUsable() already see a
    // disposed player during the steps below.
    std::shared_ptr<MpvSession> session = std::move(m_player);
    session->detach();
    mpv_handle* handle = session->handle();
    // A load may be waiting in the hook for this player: let it go before the engine stops.
    for (;;) {
        // With a timeout of 0 this returns at once, giving MPV_EVENT_NONE when the queue is empty.
        // Events other than hooks are dropped.
        mpv_event* event = mpv_wait_event(handle, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        if (event->event_id == MPV_EVENT_HOOK)
            mpv_hook_continue(handle, static_cast<mpv_event_hook*>(event->data)->id);
    }
    for (const auto& o : mpv::kObserved)
        mpv_unobserve_property(handle, static_cast<uint64_t>(o.id));
    mpv_request_log_messages(handle, mpv::kLogNone);
    const char* stopArgs[] = {mpv::kStop, nullptr};
    // Sent directly, because command() goes through m_player, which is already null.
    mpv_command(handle, stopArgs);
    m_pendingLoad.reset();
    // Both timers would otherwise still fire and emit signals after disposal.
    m_positionThrottle.stop();
    m_coreIdleTimer.stop();
    // The video view may keep the session until its renderer has freed the render context.
    emit disposed();
}

// Handles all queued events in one go. The handlers emit signals, and a slot may dispose of or
// even delete the player, so the loop checks both before each event.
void MediaKitPlayer::readEvents()
{
    QPointer<MediaKitPlayer> self(this);
    if (!m_player)
        return;
    // Comes before the loop: cleared afterwards, a wakeup raised while events are being read could
    // be lost.
    m_player->clearWakeup();
    while (self && m_player) {
        mpv_handle* handle = m_player->handle();
        mpv_event* event = mpv_wait_event(handle, 0);
        switch (event->event_id) {
        case MPV_EVENT_NONE:
            // Decided once the queue is empty, so that changes of pause, cache and idle state that
            // arrive together are judged together; the cache and idle cases only store their
            // flags.
            publishBuffering();
            return;
        case MPV_EVENT_PROPERTY_CHANGE:
            handleProperty(event->reply_userdata, *static_cast<mpv_event_property*>(event->data));
            break;
        case MPV_EVENT_LOG_MESSAGE:
            handleLog(*static_cast<mpv_event_log_message*>(event->data));
            break;
        case MPV_EVENT_HOOK:
            handleLoadHook(static_cast<mpv_event_hook*>(event->data)->id);
            break;
        case MPV_EVENT_SEEK:
            // Until playback restarts, an idle engine counts as waiting at once, without the delay
            // of the idle timer.
            m_awaitingRestart = true;
            break;
        case MPV_EVENT_PLAYBACK_RESTART:
            m_awaitingRestart = false;
            break;
        case MPV_EVENT_START_FILE:
            if (static_cast<mpv_event_start_file*>(event->data)->playlist_entry_id == m_loadingEntryId)
                m_itemStarted = true;
            break;
        case MPV_EVENT_IDLE:
            resetEngineSelection();
            break;
        case MPV_EVENT_END_FILE: {
            resetEngineSelection();
            const auto* end = static_cast<mpv_event_end_file*>(event->data);
            // Other reasons, such as a stop or a replaced item, are no failure, and an error of an
            // earlier entry must not end the current one.
            if (end->reason == MPV_END_FILE_REASON_ERROR && end->playlist_entry_id == m_loadingEntryId) {
                // The item did not load: nothing plays.
                m_hasItem = false;
                publishPlaying(false);
                publishBuffering();
            }
            break;
        }
        default:
            break;
        }
    }
}

// Runs while libmpv holds a load, before the file is opened, so file-local options set here still
// apply to it and end with it.
void MediaKitPlayer::handleLoadHook(uint64_t hookId)
{
    resetEngineSelection();
    mpv_handle* handle = m_player->handle();
    int64_t position = -1;
    // Differs from the -1 that m_loadingEntryId holds without a load, so a failed lookup can never
    // match.
    int64_t entryId = -2;
    if (mpv_get_property(handle, mpv::kPlaylistPlayingPos, MPV_FORMAT_INT64, &position) >= 0 && position >= 0)
        mpv_get_property(handle, mpv::playlistEntryId(position).constData(), MPV_FORMAT_INT64, &entryId);
    if (entryId == m_loadingEntryId && m_loadingDownloadedFile) {
        // Keeps libmpv from following references in the downloaded file to other files or
        // addresses.
        if (const int status = mpv_set_property_string(handle, mpv::kFileLocalAccessReferences, "no"); status < 0)
            qDebug().noquote() << "[Player] libmpv refused to keep the downloaded file to itself:" << mpv_error_string(status);
    }
    if (entryId == m_loadingEntryId && m_loadingHeaders && !m_loadingHeaders->isEmpty()) {
        const QList<QByteArray> entries = headerEntries(*m_loadingHeaders);
        // The nodes point into the byte arrays, and the list points to the nodes, so all of them
        // must live until mpv_set_property() returns.
        std::vector<mpv_node> values(entries.size());
        for (qsizetype i = 0; i < entries.size(); ++i) {
            values[i].format = MPV_FORMAT_STRING;
            // The node's field is not const, but setting a property only reads the string.
            values[i].u.string = const_cast<char*>(entries[i].constData());
        }
        mpv_node_list list{static_cast<int>(values.size()), values.data(), nullptr};
        mpv_node node;
        node.format = MPV_FORMAT_NODE_ARRAY;
        node.u.list = &list;
        if (const int status = mpv_set_property(handle, mpv::kFileLocalHeaderFields, MPV_FORMAT_NODE, &node); status < 0)
            qDebug().noquote() << "[Player] libmpv refused the request headers:" << mpv_error_string(status);
    }
    // Reached on every path, even when an option was refused or the entry is not ours: without it
    // the load would stay held.
    mpv_hook_continue(handle, hookId);
}

void MediaKitPlayer::handleProperty(uint64_t id, const mpv_event_property& property)
{
    using mpv::Observed;
    switch (static_cast<Observed>(id)) {
    case Observed::pause:
        m_paused = flagOf(property);
        // Without an item, pause may change too, but nothing plays then.
        if (m_hasItem)
            publishPlaying(!m_paused);
        break;
    case Observed::timePos:
        // An unavailable position is published as 0, and so is the duration below.
        publishPosition(durationFromSeconds(doubleOf(property).value_or(0)));
        break;
    case Observed::duration:
        publishDuration(durationFromSeconds(doubleOf(property).value_or(0)));
        break;
    case Observed::pausedForCache:
        m_pausedForCache = flagOf(property);
        break;
    case Observed::coreIdle:
        m_coreIdle = flagOf(property);
        // Each report starts the measurement anew: earlier idle time does not count towards the
        // interval.
        m_coreIdleLasted = false;
        if (m_coreIdle)
            m_coreIdleTimer.start();
        else
            m_coreIdleTimer.stop();
        break;
    case Observed::trackList: {
        const QVariant trackList = nodeOf(property);
        updateSubtitleRendering(trackList);
        publishTracks(tracksFromTrackList(trackList));
        // A stopped engine's list may come late; its selection is "auto" until the next load.
        publishEngineSelection(m_hasItem ? activeTrackFromTrackList(trackList) : UnifiedActiveTrack());
        break;
    }
    case Observed::audioParams:
        emit audioParamsStream(audioParamsFromNode(nodeOf(property)));
        break;
    case Observed::videoParams:
        publishSize(videoSizeFromNode(nodeOf(property)));
        break;
    case Observed::eofReached:
        // Only the end of the item loaded last: an earlier one may report its end late.
        if (flagOf(property) && m_hasItem && m_itemStarted)
            handleEndOfItem();
        break;
    case Observed::subText: {
        // When no subtitle text is available, the format is not a string and the shown text is
        // cleared.
        const QString text = property.format == MPV_FORMAT_STRING ? QString::fromUtf8(*static_cast<char**>(property.data)) : QString();
        if (text != m_subtitleText) {
            m_subtitleText = text;
            emit subtitleTextChanged();
        }
        break;
    }
    }
}

void MediaKitPlayer::handleLog(const mpv_event_log_message& message)
{
    const QString module = QString::fromUtf8(message.prefix);
    const QString text = redactUrls(QString::fromUtf8(message.text).trimmed());
    qDebug().noquote() << "[Player] libmpv" << module << ":" << text;
    // The message was shortened above, so listeners receive no full address either.
    if (message.log_level == MPV_LOG_LEVEL_ERROR && isPlayerErrorMessage(module, text))
        emit errorStream(text);
}

// Each signal may delete the player, hence the check before each further step. Playing is cleared
// first because the buffering state depends on it.
void MediaKitPlayer::handleEndOfItem()
{
    QPointer<MediaKitPlayer> self(this);
    publishPlaying(false);
    if (self)
        publishBuffering();
    if (self)
        publishTracks({});
    if (self) {
        // The next item's list may then bring in the engine's own selection again.
        forgetChosenTracks();
        publishActiveTrack({});
    }
    // A live stream has no regular end, so its end is reported as an error.
    if (self && m_loadingLive) {
        qDebug() << "[Player] the live stream ended";
        emit errorStream(QString::fromLatin1(kLiveStreamEndedError));
    }
}

void MediaKitPlayer::updateSubtitleRendering(const QVariant& trackList)
{
    bool picture = false;
    for (const QVariant& entry : trackList.toList()) {
        const QVariantMap track = entry.toMap();
        // With no subtitle selected, picture stays false; with two selected, the later list entry
        // decides.
        if (track.value(QString::fromLatin1(mpv::kTrackType)).toString() == QLatin1String(mpv::kTrackTypeSubtitle) &&
            track.value(QString::fromLatin1(mpv::kTrackSelected)).toBool())
            picture = kPictureSubtitleCodecs.contains(track.value(QString::fromLatin1(mpv::kTrackCodec)).toString());
    }
    if (picture == m_pictureSubtitles)
        return;
    m_pictureSubtitles = picture;
    // Text subtitles stay hidden in libmpv, or they would appear twice: in the video and in the
    // view.
    setProperty(mpv::kSubVisibility, picture ? QStringLiteral("yes") : QStringLiteral("no"));
}

// As in the other publish methods that compare, the new value is stored before the signal, so a
// slot reads the current state and a repeated value ends here.
void MediaKitPlayer::publishPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    m_playing = playing;
    emit playingStream(playing);
}

void MediaKitPlayer::publishBuffering()
{
    // While playing, the engine is idle when it waits for data, but also for a moment around a
    // pause or a resume (its idle state and its pause state arrive one after the other). Until
    // the item or a seek has restarted, idle is a wait; after that, only an idle that lasts.
    const bool waiting = m_awaitingRestart || (m_coreIdle && m_coreIdleLasted);
    // Right after a load, item, playing and awaiting restart are all true, so this is buffering.
    // Once playback has restarted, an idle shorter than the timer's interval is not. When paused
    // by the user, m_playing is false and only a cache pause counts.
    const bool buffering = m_hasItem && (m_pausedForCache || (m_playing && waiting));
    if (buffering == m_buffering)
        return;
    m_buffering = buffering;
    emit bufferingStream(buffering);
}

void MediaKitPlayer::publishPosition(Duration position)
{
    if (position == m_position)
        return;
    m_position = position;
    emit positionStream(position);
    publishPositionToQml();
}

// The first change is told at once and starts the interval; later ones only set the flag, and the
// timer then tells them as a single change. positionStream is not limited in this way.
void MediaKitPlayer::publishPositionToQml()
{
    if (m_positionThrottle.isActive()) {
        m_positionDirty = true;
        return;
    }
    m_positionThrottle.start();
    emit positionChanged();
}

void MediaKitPlayer::publishDuration(Duration duration)
{
    if (duration == m_duration)
        return;
    m_duration = duration;
    emit durationStream(duration);
}

void MediaKitPlayer::publishSize(VideoSize size)
{
    QPointer<MediaKitPlayer> self(this);
    const VideoSize previous = m_size;
    // Both dimensions are stored before the first signal, so a slot on the width already finds the
    // new height.
    m_size = size;
    if (size.width != previous.width)
        emit widthStream(size.width);
    if (self && size.height != previous.height)
        emit heightStream(size.height);
}

void MediaKitPlayer::publishTracks(UnifiedTracks tracks)
{
    if (tracks == m_tracks)
        return;
    m_tracks = std::move(tracks);
    emit tracksStream(m_tracks);
}

// Takes audio and subtitle from the engine unless the user chose them. The video entry stays as it
// was.
void MediaKitPlayer::publishEngineSelection(const UnifiedActiveTrack& selected)
{
    // A track the user chose stands: a list written before libmpv took the choice may still come.
    publishActiveTrack({m_activeTrack.video(), m_audioChosen ? m_activeTrack.audio() : selected.audio(),
                        m_subtitleChosen ? m_activeTrack.subtitle() : selected.subtitle()});
}

void MediaKitPlayer::forgetChosenTracks()
{
    m_audioChosen = false;
    m_subtitleChosen = false;
}

void MediaKitPlayer::publishActiveTrack(UnifiedActiveTrack track)
{
    if (track == m_activeTrack)
        return;
    m_activeTrack = std::move(track);
    emit activeTrackStream(m_activeTrack);
}

// The returned pointer is the only owner. Without the ownership call, the JavaScript engine could
// collect a parentless player that a method had returned to it, and the pointer would delete it
// again.
std::unique_ptr<UnifiedPlayer> createPlayer()
{
    auto player = std::make_unique<MediaKitPlayer>();
    // QML may see the player; it never owns it.
    QQmlEngine::setObjectOwnership(player.get(), QQmlEngine::CppOwnership);
    return player;
}

}  // namespace velto
