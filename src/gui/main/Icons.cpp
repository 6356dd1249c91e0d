/*
 * Loads the application's pictures as SVG icons from the ":/icons/" resource path. Status and kind
 * icons are kept in function-local hashes keyed by code, so each code's icon is built only once.
 * Kind codes split into bands: below 0 is refused, 0 is unknown, 1 to 34 are protocol families,
 * and above 34 are file types. In the file-type band, an odd code is a category and the even code
 * after it is that category with a lock drawn on. InitialiseResources registers the compiled-in
 * resources exactly once.
 */
#include "gui/main/Icons.h"

#include <QHash>
#include <QtGlobal>

// Q_INIT_RESOURCE cannot be used inside a namespace, so it is wrapped here at global scope.
static void InitialiseSkiffmarkResources()
{
    Q_INIT_RESOURCE(skiffmark);
}
#include <QPainter>
#include <QPixmap>

namespace skiffmark {

namespace {

QIcon Svg(const QString &name)
{
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(name));
}

QString StatusName(int status)
{
    // The status code indexes this table, which has 17 entries. Any code outside 0 to 16 gets
    // "unknown".
    static const char *const kNames[] = {"queued",      "walking",    "terminated",  "noresponse", "blacklisted",
                                         "walkerrules", "paused",     "canceled",    "timeout",    "forbidden",
                                         "rootmedia",   "redirected", "headererror", "recycling",  "recycling",
                                         "unknown",     "paused"};  // waiting for host: paused by the server
    if (status >= 0 && status < static_cast<int>(std::size(kNames)))
        return QLatin1String(kNames[status]);
    return QStringLiteral("unknown");
}

// Protocol rows 1 to 34 by family.
QString ProtocolName(int row)
{
    // Rows that are not listed, such as 7 or any value above 34, fall to the generic picture.
    switch (row) {
    case 1:
    case 2:
    case 14: return QStringLiteral("proto-web");
    case 3:
    case 4:
    case 18:
    case 34: return QStringLiteral("proto-transfer");
    case 5:
    case 6: return QStringLiteral("proto-calendar");
    case 8:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26: return QStringLiteral("proto-im");
    case 9: return QStringLiteral("proto-mail");
    case 10:
    case 32: return QStringLiteral("proto-share");
    case 11:
    case 12: return QStringLiteral("proto-news");
    case 13:
    case 31: return QStringLiteral("proto-stream");
    case 15:
    case 16: return QStringLiteral("proto-phone");
    case 17:
    case 33: return QStringLiteral("proto-terminal");
    case 27: return QStringLiteral("proto-versioning");
    case 28: return QStringLiteral("proto-feed");
    case 29:
    case 30: return QStringLiteral("proto-directory");
    default: return QStringLiteral("proto-generic");
    }
}

// File-type categories by their odd code, 35 to 77.
QString FileTypeName(int code)
{
    static const QHash<int, QString> kNames = {
        {35, QStringLiteral("bitmap")}, {37, QStringLiteral("doc")},    {39, QStringLiteral("audio")},
        {41, QStringLiteral("video")},  {43, QStringLiteral("font")},   {45, QStringLiteral("data")},
        {47, QStringLiteral("plugin")}, {49, QStringLiteral("system")}, {51, QStringLiteral("settings")},
        {53, QStringLiteral("exe")},    {55, QStringLiteral("comp")},   {57, QStringLiteral("enc")},
        {59, QStringLiteral("dev")},    {61, QStringLiteral("disk")},   {63, QStringLiteral("cad")},
        {65, QStringLiteral("backup")}, {67, QStringLiteral("game")},   {69, QStringLiteral("vector")},
        {71, QStringLiteral("db")},     {73, QStringLiteral("web")},    {75, QStringLiteral("emul")},
        {77, QStringLiteral("bin")}};
    // A code missing from the table shows "file-data", so 79 gives "file-data".
    return QStringLiteral("file-") + kNames.value(code, QStringLiteral("data"));
}

bool IsSecuredProtocol(int row)
{
    return row == 2 || row == 4 || row == 6 || row == 12 || row == 14 || row == 16 || row == 30 || row == 33 ||
           row == 34;
}

// The icon with the lock drawn over it at every size.
QIcon WithLock(const QIcon &icon)
{
    QIcon locked;
    const QIcon lock = Svg(QStringLiteral("badge-lock"));
    // A copy is painted at each of four sizes, with the lock stretched over the whole pixmap.
    // QIcon then picks the closest size when drawing.
    for (const int size : {16, 24, 32, 48}) {
        QPixmap pixmap = icon.pixmap(size, size);
        QPainter painter(&pixmap);
        lock.paint(&painter, QRect(0, 0, size, size));
        painter.end();
        locked.addPixmap(pixmap);
    }
    return locked;
}

}  // namespace

QIcon CommandIcon(const QString &name)
{
    return Svg(name);
}

QIcon StatusIcon(int status)
{
    static QHash<int, QIcon> cache;
    // The hash grows by one entry per distinct status ever asked for.
    auto found = cache.find(status);
    if (found == cache.end())
        found = cache.insert(status, Svg(QStringLiteral("status-") + StatusName(status)));
    return found.value();
}

QIcon KindIcon(int kind)
{
    static QHash<int, QIcon> cache;
    auto found = cache.find(kind);
    // Caching here also means WithLock's painting runs only once per kind.
    if (found != cache.end())
        return found.value();
    QIcon icon;
    // Worked cases: 2 is a secured web row, so it gets proto-web with a lock. 7 gets proto-generic
    // with no lock. 35 gives file-bitmap. 36 is even, so it uses code 35, giving file-bitmap with
    // a lock.
    if (kind < 0)
        icon = Svg(QStringLiteral("kind-refused"));
    else if (kind == 0)
        icon = Svg(QStringLiteral("kind-unknown"));
    else if (kind <= 34)
        icon = IsSecuredProtocol(kind) ? WithLock(Svg(ProtocolName(kind))) : Svg(ProtocolName(kind));
    else if (kind % 2 == 1)
        icon = Svg(FileTypeName(kind));
    else
        icon = WithLock(Svg(FileTypeName(kind - 1)));
    cache.insert(kind, icon);
    return icon;
}

void InitialiseResources()
{
    // A function-local static is initialised once, even when callers arrive concurrently, so the
    // resources are registered at most once.
    static const bool done = [] {
        InitialiseSkiffmarkResources();
        return true;
    }();
    (void)done;
}

QIcon ApplicationIcon()
{
    return Svg(QStringLiteral("skiffmark"));
}

}  // namespace skiffmark
