// The About box: the product, its version and copyright, the credits, and
// the components in use with their versions; and a box of system facts.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace skiffmark {

class TAboutBox final : public QDialog {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget *parent = nullptr);
    // Captions and texts in the current language.
    void Relabel();

    // Rows of the component list: name and version, sorted by name.
    static std::vector<std::pair<QString, QString>> Components();

private:
    void ShowSystemFacts();

    QLabel *m_header = nullptr;
    QLabel *m_credits = nullptr;
    QTreeWidget *m_components = nullptr;
    QPushButton *m_system = nullptr;
    QPushButton *m_ok = nullptr;
};

}  // namespace skiffmark
