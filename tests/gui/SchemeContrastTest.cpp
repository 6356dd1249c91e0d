// The colour schemes are readable: every text of every window and dialog,
// rendered in each of the three schemes, reaches WCAG AA contrast (4.5:1)
// against what is painted under it; and so do the colour pairs the schemes
// name in their palettes and style sheets.
#include "WindowTestSupport.h"

#include "core/config/Options.h"
#include "core/i18n/Messages.h"
#include "core/rules/RuleLists.h"
#include "gui/app/AboutBox.h"
#include "gui/app/WhatsNewBox.h"
#include "gui/dialogs/ExportWizardDialog.h"
#include "gui/dialogs/OptionsDialog.h"
#include "gui/dialogs/SiteSettingsDialog.h"
#include "gui/rules/RuleEditor.h"
#include "gui/rules/RuleListWindow.h"
#include "gui/widgets/ColorScheme.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace skiffmark;

namespace {

constexpr double kMinimumContrast = 4.5;  // WCAG 2.1 AA, normal text

double Linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor &colour)
{
    return 0.2126 * Linear(colour.red()) + 0.7152 * Linear(colour.green()) + 0.0722 * Linear(colour.blue());
}

double Contrast(const QColor &a, const QColor &b)
{
    const double x = Luminance(a) + 0.05;
    const double y = Luminance(b) + 0.05;
    return x > y ? x / y : y / x;
}

// What a text is drawn on: the pixels of a ring just inside its widget's
// edges (past its frame), where the text itself seldom reaches;
// pixels of the text's own colour are left out. Their mean stands for a
// gradient; a colour that covers a quarter of them is a background too.
QList<QColor> Backgrounds(const QImage &image, const QRect &region, const QColor &text, int inset)
{
    const QRect inside = region.adjusted(inset, inset, -inset, -inset).intersected(image.rect());
    QHash<QRgb, int> buckets;
    double red = 0, green = 0, blue = 0;
    int count = 0;
    auto take = [&](int x, int y) {
        const QColor pixel = QColor::fromRgb(image.pixel(x, y));
        const int dr = pixel.red() - text.red(), dg = pixel.green() - text.green(), db = pixel.blue() - text.blue();
        if (dr * dr + dg * dg + db * db < 12 * 12)
            return;
        red += pixel.red();
        green += pixel.green();
        blue += pixel.blue();
        ++count;
        ++buckets[qRgb(pixel.red() & 0xF0, pixel.green() & 0xF0, pixel.blue() & 0xF0)];
    };
    for (int x = inside.left(); x <= inside.right(); ++x) {
        take(x, inside.top());
        take(x, inside.bottom());
    }
    for (int y = inside.top() + 1; y < inside.bottom(); ++y) {
        take(inside.left(), y);
        take(inside.right(), y);
    }
    if (count == 0)
        return {};
    QList<QColor> backgrounds{
        QColor(static_cast<int>(red / count), static_cast<int>(green / count), static_cast<int>(blue / count))};
    for (auto it = buckets.cbegin(); it != buckets.cend(); ++it) {
        if (it.value() * 4 >= count)
            backgrounds << QColor::fromRgb(it.key() | 0x080808);
    }
    return backgrounds;
}

// The text's colour as drawn: the palette's, unless no pixel of the region
// has it (a style sheet's palette of another state), then the drawn pixel
// that stands out most from the rest.
QColor DrawnText(const QImage &image, const QRect &region, const QColor &palette)
{
    const QRect inside = region.intersected(image.rect());
    QColor strongest = palette;
    double best = 0;
    double red = 0, green = 0, blue = 0;
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor pixel = QColor::fromRgb(image.pixel(x, y));
            const int dr = pixel.red() - palette.red(), dg = pixel.green() - palette.green(),
                      db = pixel.blue() - palette.blue();
            if (dr * dr + dg * dg + db * db < 40 * 40)
                return palette;
            red += pixel.red();
            green += pixel.green();
            blue += pixel.blue();
            ++count;
        }
    }
    if (count == 0)
        return palette;
    const QColor mean(static_cast<int>(red / count), static_cast<int>(green / count), static_cast<int>(blue / count));
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor pixel = QColor::fromRgb(image.pixel(x, y));
            if (const double contrast = Contrast(pixel, mean); contrast > best) {
                best = contrast;
                strongest = pixel;
            }
        }
    }
    return strongest;
}

QString TextOf(QWidget *widget)
{
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->pixmap().isNull() && label->textFormat() != Qt::RichText ? label->text() : QString();
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->text();
    return {};
}

// Every enabled text widget of window that is wholly visible: its text
// colour against what the window painted under it.
QStringList ContrastFaults(QWidget &window, const QString &name)
{
    QStringList faults;
    QCoreApplication::processEvents();
    const QImage picture = window.grab().toImage();
    if (qEnvironmentVariableIsSet("SKIFFMARK_CONTRAST_PICTURES"))
        picture.save(qEnvironmentVariable("SKIFFMARK_CONTRAST_PICTURES") + QLatin1Char('/') +
                     QString(name).replace(QLatin1Char(' '), QLatin1Char('-')) + QStringLiteral(".png"));
    const qreal ratio = picture.devicePixelRatio();
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        const QString text = TextOf(widget).trimmed();
        if (text.isEmpty() || !widget->isVisibleTo(&window) || !widget->isEnabled() || widget->width() < 4)
            continue;
        if (widget->visibleRegion().boundingRect() != widget->rect())
            continue;  // partly hidden by a scroll area: its place is somebody else's
        const QRect place(widget->mapTo(&window, QPoint(0, 0)) * ratio, widget->size() * ratio);
        // Only the text's own part of a button: its icon is no background.
        const QColor foreground =
            DrawnText(picture, place, widget->palette().color(QPalette::Active, widget->foregroundRole()));
        const int inset = qobject_cast<QAbstractButton *>(widget) && !qobject_cast<QCheckBox *>(widget) &&
                                  !qobject_cast<QRadioButton *>(widget)
                              ? 3
                              : 2;  // past a frame line a style sheet may draw
        for (const QColor &background : Backgrounds(picture, place, foreground, inset)) {
            const double contrast = Contrast(foreground, background);
            if (contrast < kMinimumContrast) {
                faults << QStringLiteral("%1: %2 \"%3\" %4 on %5 = %6")
                              .arg(name, QLatin1String(widget->metaObject()->className()), text.left(40),
                                   foreground.name(), background.name())
                              .arg(contrast, 0, 'f', 2);
                break;
            }
        }
    }
    return faults;
}

// "#RRGGBB" colours of a style sheet rule's text and of what it paints.
struct TRule {
    QString selector;
    QList<QColor> text;
    QList<QColor> background;
};

QList<TRule> Rules(const QString &sheet)
{
    QString plain = sheet;
    plain.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption));
    QList<TRule> rules;
    const QRegularExpression block(QStringLiteral("([^{}]+)\\{([^}]*)\\}"));
    const QRegularExpression colour(QStringLiteral("#[0-9A-Fa-f]{6}"));
    for (auto blocks = block.globalMatch(plain); blocks.hasNext();) {
        const auto match = blocks.next();
        TRule rule;
        rule.selector = match.captured(1).simplified();
        for (const QString &declaration : match.captured(2).split(QLatin1Char(';'))) {
            const QString property = declaration.section(QLatin1Char(':'), 0, 0).trimmed();
            const QString value = declaration.section(QLatin1Char(':'), 1);
            QList<QColor> *into =
                property == QLatin1String("color") ? &rule.text
                : property == QLatin1String("background") || property == QLatin1String("background-color")
                    ? &rule.background
                    : nullptr;
            if (!into)
                continue;
            for (auto colours = colour.globalMatch(value); colours.hasNext();)
                *into << QColor(colours.next().captured(0));
        }
        rules << rule;
    }
    return rules;
}

// A caption as compared: without its mnemonic marks and runs of blanks.
QString Plain(QString text)
{
    return text.remove(QLatin1Char('&')).simplified();
}

// The English captions a French window must not show: every catalogue text
// that French says otherwise (and that no French text reads the same), and
// the captions Qt's own buttons have when left untranslated.
QSet<QString> EnglishOnlyCaptions()
{
    QSet<QString> english;
    QSet<QString> french;
    for (const int id : MessageIds()) {
        const QString inEnglish = Plain(DialogText(MessageText(id, kLanguageEnglish)));
        const QString inFrench = Plain(DialogText(MessageText(id, kLanguageFrench)));
        french << inFrench;
        if (inEnglish != inFrench && inEnglish.size() >= 3 &&
            inEnglish.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2}"))))
            english << inEnglish;
    }
    for (const char *qt : {"Cancel", "Close", "Apply", "Yes", "No", "Help", "< Back", "Next >", "Finish", "Reset",
                           "Restore Defaults", "Details", "Show Details...", "Hide Details..."})
        english << QString::fromLatin1(qt);
    return english - french;
}

// Every caption window shows: labels, buttons, group titles, tabs, list
// and tree items, column headers, fields' hints and the window's title.
QStringList Captions(QWidget &window)
{
    QStringList captions{window.windowTitle()};
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(&window))
            continue;
        if (auto *label = qobject_cast<QLabel *>(widget))
            captions << QTextDocumentFragment::fromHtml(label->text()).toPlainText().split(QLatin1Char('\n'));
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            captions << button->text().split(QLatin1Char('\n'));
        else if (auto *group = qobject_cast<QGroupBox *>(widget))
            captions << group->title();
        else if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
            for (int tab = 0; tab < tabs->count(); ++tab)
                captions << tabs->tabText(tab);
        } else if (auto *field = qobject_cast<QLineEdit *>(widget))
            captions << field->placeholderText();
        else if (auto *view = qobject_cast<QAbstractItemView *>(widget); view && view->model()) {
            const QAbstractItemModel *model = view->model();
            for (int column = 0; column < model->columnCount(); ++column)
                captions << model->headerData(column, Qt::Horizontal).toString();
            for (int row = 0; row < std::min(model->rowCount(), 200); ++row)
                captions << model->index(row, 0).data().toString();
        }
    }
    return captions;
}

// A main window at 1280 x 800 with a site, a result and a log line.
void ShowSample(TApplication &app)
{
    app.AddSite("http://www.site.example/");
    app.Workspace().AddFoundItem("http://found.example/a.pdf", "http://www.site.example/", 1);
    app.Workspace().AppendLog({"a line of the log"});
    app.Workspace().Status().RefreshMainWindow();
    app.Window().resize(1280, 800);
    app.Window().show();
}

// Opens every window and dialog of the program in turn, shown as the user
// meets it, for look to see: the main window and its statistics, each Options
// page, each page of a site's settings, the rule list and editor, the export
// wizard, task dialogs, About and What's new.
void ForEachWindow(TApplication &app, const std::function<void(QWidget &, const QString &)> &look)
{
    TMainWindow &window = app.Window();
    look(window, QStringLiteral("main window"));
    window.ResultPager()->setCurrentIndex(1);
    look(window, QStringLiteral("statistics"));
    window.ResultPager()->setCurrentIndex(0);

    TOptionsDialog options(app.Options(), window.UserInterface(), &window);
    options.show();
    for (const TOptionsPage &page : OptionsPages()) {
        if (page.hidden)
            continue;
        options.ShowPage(page.tag);
        look(options, QStringLiteral("options page %1").arg(page.tag));
    }
    options.reject();

    TSiteDialog request;
    request.mode = TSiteDialogMode::Edit;
    request.caption = MessageText(Msg::EditSite);
    request.url = "http://www.site.example/";
    request.settings = TSiteWalkerCapabilities::Create(app.Options());
    TSiteSettingsDialog site(app.Options(), window.UserInterface(), request, &window);
    site.show();
    for (int page = 0; page < site.Pages()->count(); ++page) {
        site.Pages()->setCurrentIndex(page);
        look(site, QStringLiteral("site settings page %1").arg(page));
    }
    site.reject();

    TRuleListWindow rules(app.Options(), window.UserInterface(), &window);
    rules.SetList(RuleList(TRuleListId::BlackList), QStringLiteral("Black-list"));
    rules.show();
    look(rules, QStringLiteral("rule list"));
    rules.reject();

    TManagedRegEx sample;
    TRuleRow rule;
    rule[kColumnRE] = "(?i)\\.pdf$";
    rule[kColumnNAE] = rule[kColumnNAF] = "Documents";
    rule[kColumnAT] = "U";
    rule[kColumnEN] = "1";
    sample.AppendRow(rule);
    TRuleEditor editor(app.Options(), window.UserInterface(), sample, 0, &window);
    editor.show();
    look(editor, QStringLiteral("rule editor"));
    editor.Pages()->setCurrentIndex(1);
    editor.TestField()->setPlainText(QStringLiteral("http://site.example/a.PDF"));
    look(editor, QStringLiteral("rule editor tester"));
    editor.reject();

    TExportWizardDialog wizard(TExportWizardMode::ReportAndTemplate, app.Options().Templates(), true, &window);
    wizard.show();
    look(wizard, QStringLiteral("export wizard"));
    wizard.reject();

    TTaskDialog question;
    question.title = "Title";
    question.instruction = "An instruction";
    question.content = "A content text\\non two lines";
    question.verificationText = "do not ask next time";
    question.details = "Details of the cause";
    question.footer = "A footer";
    question.yesNo = true;
    TTaskDialogWindow task(question, &window);
    task.show();
    look(task, QStringLiteral("task dialog"));
    TTaskDialog offer = question;
    offer.commandButtons = {"Download and install\\nThe note under it", "Do nothing"};
    TTaskDialogWindow commands(offer, &window);
    commands.show();
    look(commands, QStringLiteral("task dialog with commands"));

    TAboutBox about(&window);
    about.show();
    look(about, QStringLiteral("About"));
    TWhatsNewBox whatsNew(true, &window);
    whatsNew.show();
    look(whatsNew, QStringLiteral("What's new"));
}

}  // namespace

class SchemeContrastTest : public QObject {
    Q_OBJECT

private slots:
    void init() { SetLanguage(kLanguageEnglish); }

    // The pairs each scheme names: its palette's texts on their backgrounds,
    // and every style sheet rule that sets both a text colour and what is
    // under it (each stop of a gradient counts). Disabled texts are exempt,
    // as WCAG exempts inactive controls.
    // The link statuses are written in colours of their own on the result
    // list, whose rows alternate two bases.
    void statusColoursAreReadableOnTheResultList()
    {
        const char *const kStatuses[] = {"status-unchecked",    "status-success",      "status-redirect",
                                         "status-client-error", "status-server-error", "status-failure"};
        for (int scheme = 0; scheme < kSchemeCount; ++scheme) {
            const std::map<std::string, QColor> colours = SchemeColours(scheme);
            for (const char *status : kStatuses) {
                QVERIFY2(colours.count(status), status);
                for (const char *base : {"base", "alternate-base"}) {
                    QVERIFY2(Contrast(colours.at(status), colours.at(base)) >= kMinimumContrast,
                             qPrintable(SchemeFileName(scheme) + QLatin1Char(' ') + QLatin1String(status) +
                                        QStringLiteral(" on ") + QLatin1String(base)));
                }
            }
        }
    }

    void eachSchemesColourPairsAreReadable()
    {
        for (int scheme = 0; scheme < kSchemeCount; ++scheme) {
            const std::map<std::string, QColor> colours = SchemeColours(scheme);
            QVERIFY(colours.count("window") && colours.count("header-text"));
            int pairs = 0;
            for (const auto &[name, colour] : colours) {
                if (name.size() < 5 || name.compare(name.size() - 5, 5, "-text") != 0)
                    continue;
                std::string under = name.substr(0, name.size() - 5);
                if (!colours.count(under))
                    under += "-background";
                QVERIFY2(colours.count(under), name.c_str());
                ++pairs;
                QVERIFY2(Contrast(colour, colours.at(under)) >= kMinimumContrast,
                         qPrintable(SchemeFileName(scheme) + QLatin1Char(' ') + QString::fromStdString(name)));
            }
            QVERIFY(pairs >= 8);
            QFile file(QStringLiteral(":/styles/%1.qss").arg(SchemeFileName(scheme)));
            QVERIFY(file.open(QIODevice::ReadOnly));
            int checked = 0;
            QStringList faults;
            for (const TRule &rule : Rules(QString::fromUtf8(file.readAll()))) {
                if (rule.text.isEmpty() || rule.background.isEmpty() ||
                    rule.selector.contains(QLatin1String(":disabled")))
                    continue;
                for (const QColor &under : rule.background) {
                    ++checked;
                    if (Contrast(rule.text.front(), under) < kMinimumContrast)
                        faults << SchemeFileName(scheme) + QStringLiteral(": ") + rule.selector + QStringLiteral(" ") +
                                      rule.text.front().name() + QStringLiteral(" on ") + under.name();
                }
            }
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
            QVERIFY(checked > 30);
        }
    }

    // Every window and dialog rendered in each scheme: no text below AA.
    void everyWindowIsReadableInEachScheme()
    {
        TApplication app;
        TMainWindow &window = app.Window();
        ShowSample(app);
        QStringList faults;
        for (int scheme = 0; scheme < kSchemeCount; ++scheme) {
            const QString prefix = SchemeFileName(scheme) + QLatin1Char(' ');
            app.Options().SetParameter(Opt::ColorScheme, std::int32_t{scheme});
            window.ApplyOptions();
            ForEachWindow(app,
                          [&](QWidget &shown, const QString &name) { faults << ContrastFaults(shown, prefix + name); });
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // Every window and dialog opened after a switch to French: no English caption.
    void everyWindowOpenedAfterASwitchToFrenchIsFrench()
    {
        TApplication app;
        TMainWindow &window = app.Window();
        ShowSample(app);
        // As the Options dialog applies another language to a running window.
        app.Options().SetParameter(Opt::Language, std::int32_t{kLanguageFrench});
        SetLanguage(kLanguageFrench);
        window.Relabel();
        const QSet<QString> english = EnglishOnlyCaptions();
        QVERIFY(english.contains(QStringLiteral("Cancel")) && english.size() > 500);
        // The sample's own texts are the user's, in whatever language.
        const QSet<QString> sample{QStringLiteral("Title"), QStringLiteral("Documents"), QStringLiteral("Black-list"),
                                   QStringLiteral("do not ask next time")};
        QStringList faults;
        int windows = 0;
        ForEachWindow(app, [&](QWidget &shown, const QString &name) {
            ++windows;
            QCoreApplication::processEvents();
            for (const QString &caption : Captions(shown)) {
                const QString plain = Plain(caption);
                if (english.contains(plain) && !sample.contains(plain))
                    faults << name + QStringLiteral(": ") + plain;
            }
        });
        SetLanguage(kLanguageEnglish);
        QVERIFY(windows > 25);
        faults.removeDuplicates();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(SchemeContrastTest)
#include "SchemeContrastTest.moc"
