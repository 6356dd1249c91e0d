// The What's-new box: the changes of this release in the interface
// language, grouped as new features, improvements and fixes.
#pragma once

#include <QDialog>
#include <QString>

#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace skiffmark {

struct TChange {
    QChar kind;  // '*' new feature, '+' improvement, '-' fix
    QString version;
    QString text;
};

// The entries of one language from the change list: lines "lang|kind|version|text";
// an entry that does not split into its fields is skipped.
std::vector<TChange> ReadChanges(const QString &list, const QString &language);

class TWhatsNewBox final : public QDialog {
    Q_OBJECT

public:
    explicit TWhatsNewBox(bool grouped, QWidget *parent = nullptr);
    void Relabel();

private:
    bool m_grouped;
    QTreeWidget *m_list = nullptr;
    QPushButton *m_ok = nullptr;
};

}  // namespace skiffmark
