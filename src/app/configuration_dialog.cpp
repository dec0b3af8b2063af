// The program settings dialog.
#include "app/configuration_dialog.h"

#include "app/app_settings.h"
#include "app/messages.h"
#include "app/qt_text.h"
#include "settings/props_manager.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kalvet {

namespace {
// Builds the settings dialog in code and ties its controls to the options component, the property
// store and the desktop entries on disk. Each showing runs FormShow, which reads the stored
// options and the existing entries anew, so the controls start from what is really there. The
// shortcut and text-file buttons change the desktop at once, while the options and the
// start-at-login choice reach the disk only through OK. Work that may throw is wrapped in
// RunCommand, together with the dialogs object.
constexpr const char* kShortcutCreated = "Skrót został utworzony.";
constexpr const char* kShortcutRemoved = "Skrót został usunięty.";
constexpr const char* kShortcutNotRemoved = "Skrót nie został usunięty.";
constexpr const char* kKalvetHandler =
    "Kalvet został ustawiony jako domyślny program do plików tekstowych.";
constexpr const char* kSystemHandler =
    "Notatnik został ustawiony jako domyślny program do plików tekstowych.";
} // namespace

// The options, the store and the dialogs are kept as references and must outlive this window; the
// desktop object is moved in and belongs to it. FormShow relies on the store having these same
// options as its template.
TfrmConfiguration::TfrmConfiguration(QWidget* parent, TProgramOptions& options,
                                     TCustomPropsManager& store, TDesktopIntegration desktop,
                                     IUserDialogs& dialogs)
    : QDialog(parent,
              Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      FOptions(options), FStore(store), FDesktop(std::move(desktop)), FDialogs(dialogs) {
    setObjectName("TfrmConfiguration");
    setWindowTitle(Q("Konfiguracja programu"));
    setModal(true);

    pcConfiguration = new QTabWidget(this);
    pcConfiguration->setObjectName("pcConfiguration");
    // Created without a parent because addTab takes it over.
    auto* tsGeneral = new QWidget;
    tsGeneral->setObjectName("tsGeneral");
    pcConfiguration->addTab(tsGeneral, Q("Ogólne"));
    auto* page = new QVBoxLayout(tsGeneral);

    auto* gbEdition = new QGroupBox(Q("Edycja"), tsGeneral);
    gbEdition->setObjectName("gbEdition");
    cbHtmlUpperCase = new QCheckBox(Q("Duże znaki wstawianego kodu HTML"), gbEdition);
    cbHtmlUpperCase->setObjectName("cbHtmlUpperCase");
    (new QVBoxLayout(gbEdition))->addWidget(cbHtmlUpperCase);
    page->addWidget(gbEdition);

    auto* gbSendTo = new QGroupBox(Q("Skrót w menu \"Wyślij do\""), tsGeneral);
    gbSendTo->setObjectName("gbSendTo");
    btnSendToCreate = new QPushButton(Q("&Utwórz skrót"), gbSendTo);
    btnSendToCreate->setObjectName("btnSendToCreate");
    auto* sendTo = new QHBoxLayout(gbSendTo);
    sendTo->addWidget(btnSendToCreate);
    sendTo->addStretch();
    page->addWidget(gbSendTo);

    cbMinimizeToTray = new QCheckBox(Q("Minimalizuj do szufladki"), tsGeneral);
    cbMinimizeToTray->setObjectName("cbMinimizeToTray");
    page->addWidget(cbMinimizeToTray);
    auto* btnKalvetAsTxtReader =
        new QPushButton(Q("Ustaw Kalvet jako domyślny program do plików TXT"), tsGeneral);
    btnKalvetAsTxtReader->setObjectName("btnKalvetAsTxtReader");
    page->addWidget(btnKalvetAsTxtReader);
    auto* btnNotepadAsTxtReader =
        new QPushButton(Q("Ustaw Notatnik jako domyślny program do plików TXT"), tsGeneral);
    btnNotepadAsTxtReader->setObjectName("btnNotepadAsTxtReader");
    page->addWidget(btnNotepadAsTxtReader);
    cbStartWhileWindowsStarts =
        new QCheckBox(Q("Uruchamiaj program w szufladce przy starcie systemu"), tsGeneral);
    cbStartWhileWindowsStarts->setObjectName("cbStartWhileWindowsStarts");
    page->addWidget(cbStartWhileWindowsStarts);
    page->addStretch();

    auto* btnConfigurationOk = new QPushButton(Q("&OK"), this);
    btnConfigurationOk->setObjectName("btnConfigurationOk");
    btnConfigurationOk->setDefault(true);
    auto* btnConfigurationCancel = new QPushButton(Q("&Anuluj"), this);
    btnConfigurationCancel->setObjectName("btnConfigurationCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnConfigurationOk);
    buttons->addWidget(btnConfigurationCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcConfiguration);
    layout->addLayout(buttons);

    // The option boxes act at once: the window reads them when it needs them.
    QObject::connect(cbHtmlUpperCase, &QCheckBox::toggled, this,
                     [this](bool on) { FOptions.HtmlUpperCase.Checked = on; });
    // toggled also fires when FormShow calls setChecked; that writes back the value just read from
    // the options.
    QObject::connect(cbMinimizeToTray, &QCheckBox::toggled, this,
                     [this](bool on) { FOptions.MinimizeToTray.Checked = on; });
    // The click handlers throw on failure, and an exception must not escape from a slot into Qt's
    // event loop.
    QObject::connect(btnSendToCreate, &QPushButton::clicked, this,
                     [this] { RunCommand(FDialogs, [this] { btnSendToCreateClick(); }); });
    QObject::connect(btnKalvetAsTxtReader, &QPushButton::clicked, this,
                     [this] { RunCommand(FDialogs, [this] { btnKalvetAsTxtReaderClick(true); }); });
    // Shares its handler with the button above; false selects the way back to the system's
    // program.
    QObject::connect(btnNotepadAsTxtReader, &QPushButton::clicked, this, [this] {
        RunCommand(FDialogs, [this] { btnKalvetAsTxtReaderClick(false); });
    });
    QObject::connect(btnConfigurationOk, &QPushButton::clicked, this,
                     [this] { btnConfigurationOkClick(); });
    QObject::connect(btnConfigurationCancel, &QPushButton::clicked, this, &QDialog::reject);

    resize(322, 321);
    // The larger value wins in each direction: a size hint of 300 x 360 gives 322 x 360, so longer
    // texts or bigger fonts aren't cut off.
    setFixedSize(sizeHint().expandedTo(QSize(322, 321)));
}

// The controls are filled before the base class handles the event, so the dialog appears with
// current values.
void TfrmConfiguration::showEvent(QShowEvent* e) {
    FormShow();
    QDialog::showEvent(e);
}

// OK is the only button, so the answer carries nothing and is dropped.
void TfrmConfiguration::Tell(const char* text, TMsgIcon icon) {
    FDialogs.Message(msg::kProductName, text, icon, TMsgButtons::Ok);
}

// Also called after the shortcut was created or removed, so the button's mode follows the disk and
// not the assumed result.
void TfrmConfiguration::FormShow() {
    FSendToMode = FDesktop.OpenWithEntryExists() ? 1 : 0;
    btnSendToCreate->setText(Q(FSendToMode == 1 ? "Usuń skrót" : "Utwórz skrót"));
    // Both store calls must come before the boxes are set: the boxes copy FOptions, which would
    // otherwise still hold the values from before loading.
    FStore.LoadProps();
    FStore.ApplyTemplate();
    cbHtmlUpperCase->setChecked(FOptions.HtmlUpperCase.Checked);
    cbMinimizeToTray->setChecked(FOptions.MinimizeToTray.Checked);
    // This choice has no stored property; the existence of the autostart entry is its only record.
    cbStartWhileWindowsStarts->setChecked(FDesktop.AutostartEntryExists());
}

void TfrmConfiguration::btnSendToCreateClick() {
    if (FSendToMode == 1) {
        // The mode dates from the last FormShow, and the entry may have been deleted from outside
        // since. Then the user is told so, and FormShow turns the button back to creating.
        if (!FDesktop.OpenWithEntryExists()) {
            Tell(msg::kFileNotFound, TMsgIcon::Error);
        } else if (TDesktopIntegration::RemoveEntry(FDesktop.OpenWithEntryFile())) {
            Tell(kShortcutRemoved, TMsgIcon::Information);
        } else {
            Tell(kShortcutNotRemoved, TMsgIcon::Error);
        }
        FormShow();
        return;
    }
    try {
        FDesktop.CreateOpenWithEntry(); // throws when the entry is not on disk as written
    } catch (...) {
        // Even a failed attempt may have changed what is on disk, so the button is brought up to
        // date before the exception goes on to RunCommand.
        FormShow();
        throw;
    }
    Tell(kShortcutCreated, TMsgIcon::Information);
    FormShow();
}

void TfrmConfiguration::btnKalvetAsTxtReaderClick(bool kalvet) {
    // Each throws when the change is not on disk as written; the message comes only after.
    if (kalvet) {
        FDesktop.SetAsTextHandler();
        Tell(kKalvetHandler, TMsgIcon::Information);
    } else {
        FDesktop.RestoreTextHandler();
        Tell(kSystemHandler, TMsgIcon::Information);
    }
}

void TfrmConfiguration::btnConfigurationOkClick() {
    RunCommand(FDialogs, [this] {
        // The options are stored first; if that throws, the autostart entry isn't touched.
        FStore.SaveProps();
        // A ticked box writes the entry on every OK, even when one exists. An unticked box removes
        // it only when there is one, so the usual case of no entry does nothing.
        if (cbStartWhileWindowsStarts->isChecked())
            FDesktop.CreateAutostartEntry();
        else if (FDesktop.AutostartEntryExists())
            TDesktopIntegration::RemoveEntry(FDesktop.AutostartEntryFile());
    });
    accept();
}

} // namespace kalvet
