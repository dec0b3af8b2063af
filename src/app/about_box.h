// TfrmAbout: the About box with the program's picture, its web and mail labels.
#pragma once

#include <QDialog>

namespace kalvet {

class TfrmAbout final : public QDialog {
public:
    explicit TfrmAbout(QWidget* parent = nullptr);
};

} // namespace kalvet
