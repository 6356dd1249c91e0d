// The per-site settings dialog: a site's start URL and crawl settings, or the
// settings of several sites at once. What it decides is TSiteFormValues's;
// this window shows the values and forwards what the user changes.
#pragma once

#include "core/forms/SiteForm.h"
#include "core/forms/UserInterface.h"

#include <QDialog>

#include <functional>
#include <map>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;

namespace skiffmark {

class TOptions;

class TSiteSettingsDialog final : public QDialog {
    Q_OBJECT

public:
    // The dialog shows request; Finish() writes the user's answer back into it.
    TSiteSettingsDialog(TOptions &options, TUserInterface &ui, const TSiteDialog &request, QWidget *parent = nullptr);
    ~TSiteSettingsDialog() override;

    void SetHelpHandler(std::function<void()> help) { m_help = std::move(help); }
    // The information shown before a multi-site setting (once per show).
    void ShowMultiSiteNotice();
    // After exec(): the URL text and, on OK, the settings into request.
    void Finish(bool accepted, TSiteDialog &request);

    TSiteFormMode Mode() const { return m_mode; }
    const TSiteFormValues &Values() const { return *m_values; }

    // For tests and screenshots.
    QTabWidget *Pages() const { return m_pages; }
    QComboBox *UrlField() const { return m_url; }
    QCheckBox *CheckBox(TSiteField field) const;
    QSpinBox *SpinBox(TSiteField field) const;
    QSlider *TrackBar(TSiteField field) const;
    QLabel *TrackLabel(TSiteField field) const;
    QComboBox *ChoiceBox(TSiteField field) const;
    QLineEdit *RobotsTokenField() const { return m_robotsToken; }
    QListWidget *ProtocolList() const { return m_protocols; }
    QListWidget *TypeList() const { return m_types; }
    QPushButton *OkButton() const { return m_ok; }
    QPushButton *CancelButton() const { return m_cancel; }

    // Escape and the title bar's close do what Cancel does; nothing while
    // Cancel is disabled (the settings of an import).
    void reject() override;
    // OK: refused, with a warning, while the robots.txt token is not one a site takes.
    void accept() override;

private:
    QWidget *MakeMiscPage();
    QWidget *MakeCollectingPage();
    QWidget *MakeAdvancedPage();
    QWidget *MakePolitenessPage();
    QWidget *MakeControl(const TSiteFieldControl &control, QWidget *parent);
    void Relabel();
    void Load();
    void ShowTrackLabel(TSiteField field);
    void RelabelChoice(const TSiteFieldControl &control);
    void ApplyEnabling();
    void FillCheckList(QListWidget *list, const std::vector<TCheckItem> &items, bool protocols);

    TOptions &m_options;
    TUserInterface &m_ui;
    TSiteFormMode m_mode;
    bool m_group;
    std::string m_startUrl;
    std::string m_caption;
    TSiteFormLimits m_limits;
    std::unique_ptr<TSiteFormValues> m_values;
    std::function<void()> m_help;

    QTabWidget *m_pages = nullptr;
    QLabel *m_picture = nullptr;
    QLabel *m_urlLabel = nullptr;
    QComboBox *m_url = nullptr;
    std::map<int, QWidget *> m_sections;  // by message id
    std::map<TSiteField, QWidget *> m_controls;
    std::map<TSiteField, QLabel *> m_labels;
    QLabel *m_protocolLabel = nullptr;
    QLabel *m_typeLabel = nullptr;
    QListWidget *m_protocols = nullptr;
    QListWidget *m_types = nullptr;
    QLabel *m_robotsTokenLabel = nullptr;
    QLineEdit *m_robotsToken = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_helpButton = nullptr;
};

}  // namespace skiffmark
