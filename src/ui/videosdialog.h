#pragma once
// "Vídeo tutoriais": the video lessons by area, each opened in the default
// browser.

#include <QDialog>

namespace qv {
class Dialogs;
class TDM;
}

class VideosDialog : public QDialog {
    Q_OBJECT
public:
    VideosDialog(qv::TDM& dm, qv::Dialogs& dialogs, QWidget* parent = nullptr);

    // The lesson at `index` of admin::lessons() was clicked.
    void open(int index);

private:
    qv::TDM& dm_;
    qv::Dialogs& dialogs_;
};
