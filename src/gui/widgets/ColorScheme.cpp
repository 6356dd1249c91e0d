/*
 * Loads the colours of the three schemes from palettes.txt and makes one of them the application's
 * palette and style sheet. SchemeColours collects one scheme's colours by name, and PaletteOf
 * turns them into palette roles. ApplyColorScheme records the chosen scheme in g_scheme, which
 * CurrentColorScheme and SchemeColour read.
 */
#include "gui/widgets/ColorScheme.h"

#include <QApplication>
#include <QFile>
#include <QPalette>
#include <QTextStream>

namespace skiffmark {

namespace {

// The scheme ApplyColorScheme set last, already normalised; it is 0 until the first call.
int g_scheme = 0;

int Normalised(int scheme)
{
    // A value outside 0 to kSchemeCount - 1, such as -1 or 3, falls back to scheme 0, which keeps
    // the name-table index in range.
    return scheme >= 0 && scheme < kSchemeCount ? scheme : 0;
}

QPalette PaletteOf(const std::map<std::string, QColor> &colours)
{
    auto colour = [&colours](const char *name) {
        const auto found = colours.find(name);
        // A name missing from the map gives black, and so does every name when the file could not
        // be read.
        return found == colours.end() ? QColor(Qt::black) : found->second;
    };
    QPalette palette;
    const struct {
        QPalette::ColorRole role;
        const char *name;
    } kRoles[] = {
        {QPalette::Window, "window"},
        {QPalette::WindowText, "window-text"},
        {QPalette::Base, "base"},
        {QPalette::AlternateBase, "alternate-base"},
        {QPalette::Text, "base-text"},
        {QPalette::Button, "button"},
        {QPalette::ButtonText, "button-text"},
        {QPalette::Highlight, "highlight"},
        {QPalette::HighlightedText, "highlight-text"},
        {QPalette::ToolTipBase, "tooltip"},
        {QPalette::ToolTipText, "tooltip-text"},
        {QPalette::Link, "link"},
        {QPalette::PlaceholderText, "placeholder"},
        {QPalette::BrightText, "highlight-text"},
    };
    for (const auto &entry : kRoles)
        palette.setColor(entry.role, colour(entry.name));
    // Shades Fusion draws frames and bevels with, from the button's colour.
    const QColor button = colour("button");
    // Each factor is a percentage of the button's brightness: lighter(125) is a quarter brighter,
    // and darker(220) has under half its brightness.
    palette.setColor(QPalette::Light, button.lighter(125));
    palette.setColor(QPalette::Midlight, button.lighter(110));
    palette.setColor(QPalette::Mid, button.darker(130));
    palette.setColor(QPalette::Dark, button.darker(160));
    palette.setColor(QPalette::Shadow, button.darker(220));
    // Only the disabled group of these three text roles gets the "disabled" colour; the roles set
    // above keep one colour for all groups.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, colour("disabled"));
    return palette;
}

}  // namespace

QString SchemeFileName(int scheme)
{
    static const char *const kNames[kSchemeCount] = {"blue", "silver", "black"};
    return QLatin1String(kNames[Normalised(scheme)]);
}

std::map<std::string, QColor> SchemeColours(int scheme)
{
    std::map<std::string, QColor> colours;
    QFile file(QStringLiteral(":/styles/palettes.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return colours;
    const QString wanted = SchemeFileName(scheme);
    QTextStream lines(&file);
    while (!lines.atEnd()) {
        // A line counts only with exactly three space-separated fields: scheme name, colour name
        // and a colour QColor can parse. A later line for the same name replaces an earlier one.
        const QStringList fields = lines.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() == 3 && fields[0] == wanted)
            colours[fields[1].toStdString()] = QColor(fields[2]);
    }
    return colours;
}

void ApplyColorScheme(int scheme)
{
    g_scheme = Normalised(scheme);
    QApplication::setPalette(PaletteOf(SchemeColours(g_scheme)));
    QFile sheet(QStringLiteral(":/styles/%1.qss").arg(SchemeFileName(g_scheme)));
    // Without a sheet file the previous style sheet stays, though the palette has already changed.
    if (sheet.open(QIODevice::ReadOnly))
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

int CurrentColorScheme()
{
    return g_scheme;
}

QColor SchemeColour(const std::string &name)
{
    static int cachedScheme = -1;
    static std::map<std::string, QColor> cached;
    // The cache starts at -1 so that the first call loads it; after that the file is read again
    // only when another scheme has been applied.
    if (cachedScheme != g_scheme) {
        cached = SchemeColours(g_scheme);
        cachedScheme = g_scheme;
    }
    const auto found = cached.find(name);
    return found == cached.end() ? QColor(Qt::black) : found->second;
}

}  // namespace skiffmark
