/*
 * Builds the lesson list from admin::lessons() as a scrolling grid of captions and link buttons,
 * with a bold heading row wherever a lesson starts a new group. Each button carries only its
 * index; open() looks the lesson up again, then shows the "updating" notice, the missing-site
 * notice, or hands the built URL to the dialogs service for the browser.
 */
#include "ui/videosdialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "admin/videos.h"
#include "app/datamodule.h"
#include "ui/look.h"

namespace a = qv::admin;

namespace {
// Shown when lessonUrl yields an empty address for the installation's website setting.
const QString kNoSite = QStringLiteral(
    "O endereço do site da LAVRANA não está configurado nesta instalação. Fale com o suporte da LAVRANA.");
}

VideosDialog::VideosDialog(qv::TDM& dm, qv::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), dm_(dm), dialogs_(dialogs)
{
    setObjectName(QStringLiteral("TfVideos"));
    setWindowTitle(QStringLiteral("Vídeo tutoriais"));
    auto* list = new QWidget;
    auto* g = new QGridLayout(list);
    g->setHorizontalSpacing(18);
    g->setVerticalSpacing(2);
    int row = 0;
    const auto& lessons = a::lessons();
    for (int i = 0; i < lessons.size(); ++i) {
        const a::Lesson& l = lessons[i];
        if (!l.group.isEmpty()) {
            auto* head = new QLabel(l.group.trimmed(), list);
            QFont f = head->font();
            f.setBold(true);
            head->setFont(f);
            // The first heading sits flush at the top; later headings get 8 pixels above them to
            // separate groups.
            head->setContentsMargins(0, row == 0 ? 0 : 8, 0, 2);
            g->addWidget(head, row++, 0, 1, 2);
        }
        auto* caption = new QLabel(l.caption, list);
        // Plain text keeps captions from being read as rich text markup.
        caption->setTextFormat(Qt::PlainText);
        caption->setContentsMargins(14, 0, 0, 0);
        g->addWidget(caption, row, 0);
        // Lessons marked as updating still get a button, drawn grey and without underline;
        // clicking it reaches open(), which shows the updating message.
        const bool hasVideo = l.file != a::kLessonUpdating;
        auto* link = new QPushButton(hasVideo ? a::kLessonLink : a::kLessonUpdating, list);
        // Two-digit, zero-padded numbering from 1: index 0 becomes "lnkVideo01", index 9
        // "lnkVideo10".
        link->setObjectName(QStringLiteral("lnkVideo%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        QFont f = link->font();
        f.setUnderline(hasVideo);
        link->setFont(f);
        if (hasVideo)
            link->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); text-align: left; }"));
        else
            link->setStyleSheet(QStringLiteral("QPushButton { color: palette(mid); text-align: left; }"));
        connect(link, &QPushButton::clicked, this, [this, i] { open(i); });
        g->addWidget(link, row++, 1);
    }
    g->setColumnStretch(0, 1);
    // The stretch on the row after the last lesson pushes every row to the top when the dialog is
    // taller than the list.
    g->setRowStretch(row, 1);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), this);
    fechar->setObjectName(QStringLiteral("btnFecharVideos"));
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    auto* foot = new QHBoxLayout;
    foot->addStretch();
    foot->addWidget(fechar);
    auto* box = new QVBoxLayout(this);
    box->addWidget(scroll, 1);
    box->addLayout(foot);
    qv::ui::fitToScreen(this, QSize(720, 640));
}

void VideosDialog::open(int index)
{
    const auto& lessons = a::lessons();
    // The index is checked against a fresh read of lessons(), so a stale index does nothing.
    if (index < 0 || index >= lessons.size())
        return;
    const a::Lesson& l = lessons[index];
    if (l.file == a::kLessonUpdating) {
        dialogs_.message(a::kLessonUpdatingMessage);
        return;
    }
    const QString url = a::lessonUrl(dm_.install().website, l);
    if (url.isEmpty()) {
        dialogs_.message(kNoSite);
        return;
    }
    dialogs_.openUrl(url);
}
