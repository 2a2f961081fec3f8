/*
 * Runs the login window: it paints a banner, builds the union, user and password form, and keeps a
 * server row hidden below the normal height. The constructor builds the widgets and then calls
 * prepare(), which may open a server-module link and asks login_ for the caption, the union list
 * and the preselected union. ready_ records whether preparation succeeded, and exec(), showEvent()
 * and entrar() all check it. entrar() passes the field values to login_.enter() through dm_.run()
 * and accepts on success. done() closes any open link.
 */
#include "ui/tflogin.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QScopeGuard>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

#include "app/datamodule.h"
#include "app/servermodule.h"
#include "db/database.h"
#include "db/dates.h"
#include "ui/artwork.h"
#include "ui/looks.h"

namespace {

constexpr int kWidth = 420;
// The painted mark is a square of this height minus two 9 px margins: 66 - 18 = 48 px.
constexpr int kBannerHeight = 66;

// The picture at the top; a double click on it toggles the server field.
class LoginBanner : public QWidget {
public:
    explicit LoginBanner(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("imgLogin"));
        setFixedHeight(kBannerHeight);
    }
    // While this is left empty, double clicks on the banner do nothing.
    std::function<void()> onDoubleClick;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        qv::ui::paintBackdrop(p, rect());
        const int m = 9;
        qv::ui::paintMark(p, QRectF(14, m, height() - 2 * m, height() - 2 * m));
        QFont f = font();
        f.setPixelSize(28);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        // The text starts after the left inset, the mark and a gap: 14 + 48 + 12 = 74 px.
        const int x = 14 + height() - 2 * m + 12;
        p.drawText(QRect(x, 0, width() - x, height() - 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quorvo"));
        QFont s = font();
        s.setPixelSize(11);
        s.setLetterSpacing(QFont::AbsoluteSpacing, 2);
        p.setFont(s);
        p.setPen(QColor(0xf2, 0xc9, 0x4c));
        // The small line sits below the vertical centre: 66 / 2 + 8 = 41 px from the top, 18 px
        // tall.
        p.drawText(QRect(x + 2, height() / 2 + 8, width() - x, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("LAVRANA"));
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && onDoubleClick)
            onDoubleClick();
    }
};

}  // namespace

TfLogin::TfLogin(qv::TDM& dm, qv::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), dm_(dm), dialogs_(dialogs), login_(dm, dialogs)
{
    setObjectName(QStringLiteral("TfLogin"));
    // This is only a first title; prepare() replaces it with prep.caption once the login logic
    // answers.
    setWindowTitle(QStringLiteral("Acesso ao Sistema V.") + qv::dates::dottedVersion(dm.session.ver));
    buildUi();
    // "Não" to the reconnect question ends the program here as well.
    connect(&dm_, &qv::TDM::linkGivenUp, this, [this] {
        // A hidden window is left alone here; an unready one is rejected by exec() or showEvent()
        // instead.
        if (isVisible())
            done(Rejected);
    });
    // prepare() fills widgets, so it must run after buildUi().
    prepare();
}

TfLogin::~TfLogin()
{
    if (link_)
        link_->close();
}

void TfLogin::buildUi()
{
    setFixedSize(kWidth, kNormalHeight);

    // The visible area: exactly the normal height, laid out on its own so
    // that the server row below it stays out of sight until unlocked.
    auto* visible = new QWidget(this);
    // The geometry is set by hand rather than by a dialog layout, so enlarging the dialog uncovers
    // the server panel instead of stretching the form.
    visible->setGeometry(0, 0, kWidth, kNormalHeight);
    auto* outer = new QVBoxLayout(visible);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* banner = new LoginBanner(visible);
    banner->onDoubleClick = [this] { toggleServerField(); };
    outer->addWidget(banner);

    auto* form = new QGridLayout;
    form->setContentsMargins(14, 0, 14, 0);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(9);
    outer->addStretch(1);
    outer->addLayout(form);
    outer->addStretch(1);

    sindicatos_ = new QComboBox(visible);
    sindicatos_->setObjectName(QStringLiteral("listSindicatos"));
    sindicatos_->setMaxVisibleItems(20);
    sindicatos_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    sindicatos_->setMinimumContentsLength(18);
    usuario_ = new QLineEdit(visible);
    usuario_->setObjectName(QStringLiteral("edtUsuario"));
    senha_ = new QLineEdit(visible);
    senha_->setObjectName(QStringLiteral("edtSenha"));
    senha_->setEchoMode(QLineEdit::Password);
    entrar_ = new QPushButton(QStringLiteral("Entrar"), visible);
    entrar_->setObjectName(QStringLiteral("btnEntrar"));
    entrar_->setMinimumWidth(90);
    // Enter is routed by the fields themselves: in "Usuário:" it only moves on.
    entrar_->setAutoDefault(false);
    entrar_->setDefault(false);

    auto label = [visible](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, visible);
        l->setBuddy(buddy);
        return l;
    };
    form->addWidget(label(QStringLiteral("Selecione seu Sindicato:"), sindicatos_), 0, 0);
    form->addWidget(sindicatos_, 0, 1, 1, 2);
    form->addWidget(label(QStringLiteral("Usuário:"), usuario_), 1, 0);
    form->addWidget(usuario_, 1, 1);
    form->addWidget(label(QStringLiteral("Senha:"), senha_), 2, 0);
    form->addWidget(senha_, 2, 1);
    form->addWidget(entrar_, 2, 2);
    form->setColumnStretch(1, 1);

    // Below the normal height: the server, for the federation's staff only.
    auto* hidden = new QFrame(this);
    hidden->setObjectName(QStringLiteral("pnlServidor"));
    // The panel sits at y = 202 and is 247 - 202 = 45 px tall, outside the window until the height
    // grows.
    hidden->setGeometry(0, kNormalHeight, kWidth, kEnlargedHeight - kNormalHeight);
    auto* rule = new QFrame(hidden);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setGeometry(10, 0, kWidth - 20, 2);
    auto* row = new QHBoxLayout(hidden);
    row->setContentsMargins(14, 8, 14, 10);
    row->setSpacing(10);
    servidor_ = new QLineEdit(hidden);
    servidor_->setObjectName(QStringLiteral("edtServidor"));
    // The server stays read-only until toggleServerField() unlocks it.
    servidor_->setReadOnly(true);
    row->addWidget(label(QStringLiteral("Servidor:"), servidor_));
    row->addWidget(servidor_, 1);

    connect(usuario_, &QLineEdit::returnPressed, senha_, [this] { senha_->setFocus(Qt::TabFocusReason); });
    connect(senha_, &QLineEdit::returnPressed, this, &TfLogin::entrar);
    connect(entrar_, &QPushButton::clicked, this, &TfLogin::entrar);
    setTabOrder(sindicatos_, usuario_);
    setTabOrder(usuario_, senha_);
    setTabOrder(senha_, entrar_);
}

void TfLogin::prepare()
{
    ready_ = false;
    // If the link cannot be opened, prepare() returns early and ready_ stays false, so the window
    // never takes input.
    if (login_.needsServerModule()) {
        link_ = new qv::ServerModuleLink(this);
        connect(link_, &qv::ServerModuleLink::shutdownAnnounced, this,
                [this] { dialogs_.message(qv::kServerModuleClosed); });
        if (!link_->open(dm_.session.servidor)) {
            dialogs_.message(qv::kServerModuleUnreachable);
            link_->close();
            return;
        }
    }
    qv::LoginPreparation prep;
    try {
        // On a database error the message is shown and ready_ stays false.
        prep = login_.prepare();
    } catch (const qv::db::DbError& e) {
        dialogs_.message(qv::failureMessage(e));
        return;
    }
    setWindowTitle(prep.caption);
    servidor_->setText(dm_.session.servidor);
    // When the login logic refuses to go on, the caption and server are still shown but the form
    // stays unready.
    if (!prep.proceed)
        return;
    for (const qv::UnionItem& u : prep.unions)
        sindicatos_->addItem(u.caption, u.codStr());
    sindicatos_->setCurrentIndex(prep.selected);
    (prep.selected >= 0 ? static_cast<QWidget*>(usuario_) : sindicatos_)->setFocus();
    ready_ = true;
}

int TfLogin::exec()
{
    if (!ready_) {
        // Closing through done() also closes the link, and no event loop is started.
        done(Rejected);
        return Rejected;
    }
    return QDialog::exec();
}

void TfLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!ready_)
        QTimer::singleShot(0, this, [this] { done(Rejected); });
}

void TfLogin::done(int r)
{
    // The server-module link lives only as long as this window.
    if (link_)
        link_->close();
    QDialog::done(r);
}

void TfLogin::entrar()
{
    if (!ready_)
        return;
    // A server typed in the unlocked field is sent as it stands.
    const qv::LoginInput in{sindicatos_->currentIndex(), usuario_->text(), senha_->text(), servidor_->text()};
    // Reaching a server, above all one typed by hand, can take seconds:
    // the button says what is going on instead of the window looking dead.
    const bool otherServer = in.serverField != dm_.session.servidor;
    entrar_->setEnabled(false);
    entrar_->setText(otherServer ? QStringLiteral("Conectando...") : QStringLiteral("Entrando..."));
    // The guard restores the button on every way out, including refusals and errors.
    const auto restore = qScopeGuard([this] {
        entrar_->setText(QStringLiteral("Entrar"));
        entrar_->setEnabled(true);
    });
    entrar_->repaint();
    // User input is held back, so the new label paints without a second press being taken in the
    // meantime.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Through the handler: a link dropped while the window was open is
    // re-opened first; one token per press records the login once.
    const qv::WriteToken token;
    std::optional<QString> refusal;
    try {
        // A false result means the link was given up; the linkGivenUp handler has already rejected
        // the window.
        if (!dm_.run([&] { refusal = login_.enter(in, token); }))
            return;  // given up: the window closes
    } catch (const qv::db::DbError& e) {
        dialogs_.message(qv::failureMessage(e));
        return;
    }
    if (refusal) {
        dialogs_.message(*refusal);
        return;
    }
    // The look follows the user.
    qv::ui::applyLook(dm_.session.aparencia);
    accept();
}

void TfLogin::toggleServerField()
{
    // The current height is the only record of whether the server field is open.
    if (height() == kNormalHeight) {
        const std::optional<QString> typed =
            dialogs_.input(QStringLiteral("Segurança"), QStringLiteral("Senha"), true);
        // Cancelling the prompt, or entering a password that login_ rejects, leaves the field
        // locked.
        if (!typed || !login_.unlocksServerField(*typed))
            return;
        setFixedHeight(kEnlargedHeight);
        servidor_->setReadOnly(false);
    } else {
        setFixedHeight(kNormalHeight);
        // Locking keeps any server already typed, and entrar() still sends that text.
        servidor_->setReadOnly(true);
    }
}
