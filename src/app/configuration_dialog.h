// TfrmConfiguration: the program's own options and its place in the desktop. The two option
// boxes write through to the options component at once (the window reads them when it needs
// them); OK stores them and the start-at-login choice. The desktop files are those of
// TDesktopIntegration.
#pragma once

#include "app/user_dialogs.h"
#include "app/xdg_integration.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QTabWidget;

namespace kalvet {

class TProgramOptions;
class TCustomPropsManager;

class TfrmConfiguration final : public QDialog {
public:
    TfrmConfiguration(QWidget* parent, TProgramOptions& options, TCustomPropsManager& store,
                      TDesktopIntegration desktop, IUserDialogs& dialogs);

    // Every showing: the button's mode, the stored options and the start-at-login box.
    void FormShow();
    [[nodiscard]] const TDesktopIntegration& Desktop() const { return FDesktop; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void btnSendToCreateClick();
    void btnKalvetAsTxtReaderClick(bool kalvet);
    void btnConfigurationOkClick();
    void Tell(const char* text, TMsgIcon icon);

    TProgramOptions& FOptions;
    TCustomPropsManager& FStore;
    TDesktopIntegration FDesktop;
    IUserDialogs& FDialogs;
    QTabWidget* pcConfiguration = nullptr;
    QCheckBox* cbHtmlUpperCase = nullptr;
    QCheckBox* cbMinimizeToTray = nullptr;
    QCheckBox* cbStartWhileWindowsStarts = nullptr;
    QPushButton* btnSendToCreate = nullptr;
    int FSendToMode = 0; // 1: the entry exists and the button removes it
};

} // namespace kalvet
