// The login window and the main window's session, driven by object name.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QTableView>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <stdexcept>

#include "app/datamodule.h"
#include "app/servermodule.h"
#include "db/dates.h"
#include "db/link.h"
#include "support/testdb.h"
#include "support/uisession.h"
#include "ui/tflogin.h"
#include "ui/caixaviews.h"
#include "ui/tfprincipal.h"
#include "ui/wheelblock.h"


using namespace qv;

namespace {

// Union codes of this test program only.
const QString kUnion = QStringLiteral("7601");
// A second union whose own user must not get into kUnion.
const QString kOther = QStringLiteral("7602");

using test::find;

// Binds kUnion to the query's single placeholder and returns the scalar as an int; it serves for
// counts and for a stored number such as vezes.
int rows(const QString& sql)
{
    return test::adminScalar(sql, {kUnion}).toInt();
}

class LoginUi : public ::testing::Test {
protected:
    // Runs once for the whole suite, so all tests share these users and members, and rows a test
    // writes to Log stay for later tests; tests that look at Log therefore compare with a count
    // taken before their own steps.
    static void SetUpTestSuite()
    {
        test::makeUnion(kUnion);
        test::makeUnion(kOther);
        test::addUser(kUnion, QStringLiteral("MESTRE"), QStringLiteral("segredo"), {.master = true});
        test::addUser(kUnion, QStringLiteral("SEM_SOCIOS"), QStringLiteral("1"), {.p1 = true});
        test::addUser(kUnion, QStringLiteral("SEM_MENSAL"), QStringLiteral("2"), {.p2 = true});
        test::addUser(kUnion, QStringLiteral("SEM_CAIXA"), QStringLiteral("3"), {.p3 = true});
        // LIVRE is added with no options; the tab tests expect it to reach every tab they try and
        // not to see the audit log.
        test::addUser(kUnion, QStringLiteral("LIVRE"), QStringLiteral("4"));
        test::addUser(kOther, QStringLiteral("OUTRO"), QStringLiteral("segredo"));
        test::addMember(kUnion, QStringLiteral("ANA"));
        test::addMember(kUnion, QStringLiteral("BRUNO"));
        // CARLA is added and then given status 'E'; the session test expects the total of members
        // shown to be 2, not 3.
        const int removed = test::addMember(kUnion, QStringLiteral("CARLA"));
        test::adminExec(QStringLiteral("UPDATE DADOS SET status = 'E' WHERE id = ?"), {removed});
    }

    // Every test begins with a fresh session on the test installation; open() is called again
    // inside a test to start over for another user.
    void SetUp() override { open(test::install()); }

    void open(const InstallationSettings& install) { ui.start(install); }
    void fill(const QString& codStr, const QString& user, const QString& password) { ui.fill(codStr, user, password); }
    bool enter(const QString& codStr, const QString& user, const QString& password)
    {
        // True only when the login went through; the refusal cases expect false with the window
        // still shown.
        return ui.enter(codStr, user, password);
    }

    // Logs in and shows the main window, as start-up does.
    void session(const QString& user, const QString& password)
    {
        // An ASSERT inside this void helper ends only the helper on failure, and the calling test
        // goes on.
        ASSERT_TRUE(enter(kUnion, user, password)) << dialogs.messages.join(" | ").toStdString();
        principal->show();
        // Any message raised just by showing the main window fails the test; the list is then
        // cleared so later checks see only the messages of their own steps.
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
        dialogs.messages.clear();
    }

    // Looked up by object name on each call, since open() replaces the main window and a kept
    // pointer would refer to the old one.
    QTabWidget* tabs() { return find<QTabWidget>(principal.get(), "pcPrincipal"); }
    // Changing the current index runs the main window's tab-change handling, which the tests rely
    // on for permission refusals and for leaving through Sair.
    void select(int tab) { tabs()->setCurrentIndex(tab); }

    test::UiSession ui;
    // These names are references into ui, so after open() replaces the objects held there they
    // reach the new ones.
    ScriptedDialogs& dialogs = ui.dialogs;
    std::unique_ptr<TDM>& dm = ui.dm;
    std::unique_ptr<TfPrincipal>& principal = ui.principal;
    std::unique_ptr<TfLogin>& login = ui.login;
};

TEST_F(LoginUi, RefusalsKeepTheWindowAndWriteNothing)
{
    struct Case {
        QString codStr, user, password, message;
    };
    // Four ways to fail: no union chosen, wrong password, unknown user and a user of the other
    // union; each must show exactly its one message.
    const Case cases[] = {
        {QString(), QStringLiteral("MESTRE"), QStringLiteral("segredo"), kChooseUnion},
        {kUnion, QStringLiteral("MESTRE"), QStringLiteral("errada"), kInvalidLogin},
        {kUnion, QStringLiteral("NINGUEM"), QStringLiteral("segredo"), kInvalidLogin},
        // A user of another union reaches only the union chosen.
        {kUnion, QStringLiteral("OUTRO"), QStringLiteral("segredo"), kInvalidLogin},
    };
    login->show();
    // Log rows from earlier tests remain, so the check compares with this count rather than with
    // zero.
    const int logBefore = rows(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ?"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user.toStdString() + "/" + c.password.toStdString());
        dialogs.messages.clear();
        EXPECT_FALSE(enter(c.codStr, c.user, c.password));
        EXPECT_EQ(dialogs.messages, QStringList{c.message});
        EXPECT_TRUE(login->isVisible());
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ?")), logBefore);
    // No refused attempt may leave a CONTROLE row for the union.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM CONTROLE WHERE codstr = ?")), 0);
}

TEST_F(LoginUi, EnterInUserMovesOnAndEnterInPasswordEnters)
{
    login->show();
    fill(kUnion, QStringLiteral("MESTRE"), QStringLiteral("segredo"));
    // Return in the user field must not submit; the result stays unaccepted and no message is
    // shown.
    QTest::keyClick(find<QLineEdit>(login.get(), "edtUsuario"), Qt::Key_Return);
    EXPECT_NE(login->result(), QDialog::Accepted);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // Return in the password field submits the login, which is accepted with the right password.
    QTest::keyClick(find<QLineEdit>(login.get(), "edtSenha"), Qt::Key_Return);
    EXPECT_EQ(login->result(), QDialog::Accepted) << dialogs.messages.join(" | ").toStdString();
}

TEST_F(LoginUi, SessionRecordsEntryAndExit)
{
    // Clearing CONTROLE first makes the session opened below the union's only row, so vezes reads
    // 1.
    test::adminExec(QStringLiteral("DELETE FROM CONTROLE WHERE codstr = ?"), {kUnion});
    EXPECT_EQ(login->windowTitle(), QStringLiteral("Acesso ao Sistema V.4.0.3.8"));
    session(QStringLiteral("MESTRE"), QStringLiteral("segredo"));

    EXPECT_EQ(principal->windowTitle(), QStringLiteral("Quorvo - LAVRANA V.4.0.3.8 - (Usuário: MESTRE)"));
    // Three members were added but CARLA carries status 'E', which leaves 2 in the total.
    EXPECT_EQ(find<QLabel>(principal.get(), "lblTotalCadastros")->text(), QStringLiteral("2"));
    const QStringList captions{"Sócios", "Mensalidades", "Relatórios", "Fluxo de Caixa", "Convênios",
                               "Configurações", "Informações", "Sair"};
    QStringList shown;
    for (int i = 0; i < tabs()->count(); ++i)
        shown << tabs()->tabText(i);
    EXPECT_EQ(shown, captions);
    // The open session leaves one CONTROLE row for version 4038 with no exit time yet.
    EXPECT_EQ(rows(QStringLiteral("SELECT vezes FROM CONTROLE WHERE codstr = ? AND versao = 4038 AND saida IS NULL")),
              1);

    // Selecting the Sair tab closes the main window, fills the exit time and writes one Logout
    // row; no message may appear.
    select(TfPrincipal::Sair);
    EXPECT_FALSE(principal->isVisible());
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM CONTROLE WHERE codstr = ? AND saida IS NOT NULL")), 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ? AND acao = 'Logout' "
                                  "AND modulo = 'Login/Logout' AND dados = 'Saiu do sistema'")),
              1);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
}

// Each case logs in afresh; a refused tab must refuse every time it is selected, so two rounds
// give two messages, and its page stays disabled.
TEST_F(LoginUi, RestrictedTabsRefuseOnEverySelection)
{
    struct Case {
        QString user, password;
        int tab;
        bool refused;
    };
    const Case cases[] = {
        {QStringLiteral("SEM_SOCIOS"), QStringLiteral("1"), TfPrincipal::Socios, true},
        {QStringLiteral("SEM_MENSAL"), QStringLiteral("2"), TfPrincipal::Mensalidades, true},
        {QStringLiteral("SEM_CAIXA"), QStringLiteral("3"), TfPrincipal::Fluxo, true},
        {QStringLiteral("LIVRE"), QStringLiteral("4"), TfPrincipal::Mensalidades, false},
        {QStringLiteral("LIVRE"), QStringLiteral("4"), TfPrincipal::Fluxo, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user.toStdString());
        open(test::install());
        session(c.user, c.password);
        for (int round = 0; round < 2; ++round) {
            // Going to Informacoes first turns each selection of c.tab into a real change of tab,
            // so the handling runs again.
            select(TfPrincipal::Informacoes);
            select(c.tab);
        }
        const QStringList expected = c.refused ? QStringList{kNoTabPermission, kNoTabPermission} : QStringList{};
        EXPECT_EQ(dialogs.messages, expected);
        EXPECT_EQ(tabs()->widget(c.tab)->isEnabled(), !c.refused);
        EXPECT_TRUE(tabs()->widget(TfPrincipal::Informacoes)->isEnabled());
        if (c.tab == TfPrincipal::Fluxo) {
            // On Fluxo the till balance panel is shown only to a user allowed on that tab.
            EXPECT_EQ(find<QWidget>(principal.get(), "pnlSaldoCaixa")->isVisible(), !c.refused);
        }
    }
}

TEST_F(LoginUi, OnlyTheMasterSeesTheAuditLog)
{
    // The master and a user without options each open a session; only the master may see the Log
    // do Sistema tab.
    for (const auto& [user, password, master] :
         {std::tuple{"MESTRE", "segredo", true}, std::tuple{"LIVRE", "4", false}}) {
        SCOPED_TRACE(user);
        open(test::install());
        session(QLatin1String(user), QLatin1String(password));
        auto* reports = find<QTabWidget>(principal.get(), "pcRelatorios");
        const int logTab = reports->indexOf(find<QWidget>(principal.get(), "tabLog"));
        ASSERT_GE(logTab, 0);
        EXPECT_EQ(reports->tabText(logTab), QStringLiteral("Log do Sistema"));
        // Checked over two visits so that the hiding holds on every visit, not just the first.
        for (int round = 0; round < 2; ++round) {
            select(TfPrincipal::Informacoes);
            select(TfPrincipal::Relatorios);
            EXPECT_EQ(reports->isTabVisible(logTab), master);
        }
    }
}

TEST_F(LoginUi, DoubleClickOnThePictureTogglesTheServerField)
{
    login->show();
    QWidget* picture = find<QWidget>(login.get(), "imgLogin");
    auto* server = find<QLineEdit>(login.get(), "edtServidor");
    // The server field starts with the session's server address.
    EXPECT_EQ(server->text(), dm->session.servidor);

    // The first three double clicks each take one prepared input in turn: a wrong code, a cancel,
    // then the installation's access code. Only the third enlarges the window and unlocks the
    // field; the fourth shrinks it back and asks for nothing, hence three questions.
    dialogs.inputs = {QStringLiteral("errado"), std::nullopt, test::install().accessCode};
    const struct {
        int height;
        bool readOnly;
    } after[] = {{TfLogin::kNormalHeight, true}, {TfLogin::kNormalHeight, true}, {TfLogin::kEnlargedHeight, false},
                 {TfLogin::kNormalHeight, true}};
    for (const auto& expected : after) {
        QTest::mouseDClick(picture, Qt::LeftButton);
        EXPECT_EQ(login->height(), expected.height);
        EXPECT_EQ(server->isReadOnly(), expected.readOnly);
    }
    // Only the way down asks nothing.
    EXPECT_EQ(dialogs.questions.size(), 3);
}

TEST_F(LoginUi, LoginWindowReconnectsAfterADropAndAfterAFailedServerSwitch)
{
    login->show();
    auto* server = find<QLineEdit>(login.get(), "edtServidor");
    const QString original = server->text();
    // A host that cannot be reached, then the original typed back.
    server->setText(QStringLiteral("servidor.invalid"));
    // An unreachable host refuses the login with one message and keeps the window open.
    EXPECT_FALSE(enter(kUnion, QStringLiteral("MESTRE"), QStringLiteral("segredo")));
    EXPECT_EQ(dialogs.messages, QStringList{kServerUnreachable});
    EXPECT_TRUE(login->isVisible());
    server->setText(original);
    // And the link drops while the window waits.
    db::cutLink(dm->db());
    const int logins = rows(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ? AND acao = 'Login'"));
    // The message list was not cleared, so still holding only the first message shows that the
    // dropped link was restored without a word or a question, and one more Login row was written.
    EXPECT_TRUE(enter(kUnion, QStringLiteral("MESTRE"), QStringLiteral("segredo")));
    EXPECT_EQ(dialogs.messages, QStringList{kServerUnreachable});
    EXPECT_TRUE(dialogs.questions.isEmpty());
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ? AND acao = 'Login'")), logins + 1);
}

TEST_F(LoginUi, NoToTheReconnectQuestionFromAnyOperationClosesTheWindow)
{
    // The session is opened and the Fluxo tab visited before the questions are cleared, so only
    // the questions raised by the lost link are counted.
    session(QStringLiteral("MESTRE"), QStringLiteral("segredo"));
    select(TfPrincipal::Fluxo);
    dialogs.questions.clear();
    const QString exits = QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ? AND acao = 'Logout'");
    const int exitsBefore = rows(exits);
    // The server goes away while the user works in another tab.
    QSqlDatabase c = dm->db();
    const int port = c.port();
    db::cutLink(c);
    // With port 1 every reconnect attempt fails, so the first answer, yes, leads to the question
    // again and the second, no, closes the window.
    c.setPort(1);
    dialogs.answers = {true, false};
    select(TfPrincipal::Mensalidades);
    QTest::qWait(50);
    EXPECT_FALSE(principal->isVisible());
    // Two questions show the program asked again after the first yes failed.
    EXPECT_EQ(dialogs.questions, QStringList(2, kConnectionLostQuestion)) << "asked again while the server was away";
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
    // The handle is fetched anew before the port is set back.
    c = dm->db();
    c.setPort(port);
    // The close wrote nothing: the link was given up.
    EXPECT_EQ(rows(exits), exitsBefore);
}

TEST_F(LoginUi, VersionMismatchEndsWithoutInput)
{
    struct Restore {
        // The destructor restores the version even when an assertion ends the test early.
        ~Restore() { test::adminExec(QStringLiteral("UPDATE Versao SET versao = 4038")); }
    } restore;
    test::adminExec(QStringLiteral("UPDATE Versao SET versao = 4039"));
    login.reset();
    dialogs.answers = {true};
    // The new login reads version 4039 while building; the one question is answered yes, which
    // opens the download page.
    login = std::make_unique<TfLogin>(*dm, dialogs);
    EXPECT_FALSE(login->ready());
    EXPECT_EQ(dialogs.questions.size(), 1);
    EXPECT_TRUE(dialogs.questions.value(0).endsWith(QStringLiteral("4.0.3.9")));
    EXPECT_EQ(dialogs.opened, QStringList{test::install().downloadPage()});
    // exec returns Rejected at once; the user never gets to type anything.
    EXPECT_EQ(login->exec(), QDialog::Rejected);
    EXPECT_FALSE(login->isVisible());
}

TEST_F(LoginUi, ServerModuleOfAUnionServer)
{
    InstallationSettings unionServer = test::install();
    unionServer.federationHost = QStringLiteral("federacao.invalid");

    const QHostAddress host(dm->session.servidor);
    QTcpServer module;
    // A listen that succeeds shows the port is free; it is closed at once so the first open finds
    // nothing listening there.
    if (!module.listen(host, kServerModulePort))
        GTEST_SKIP() << "port " << kServerModulePort << " is taken";
    module.close();

    // Nothing listens: the program ends.
    open(unionServer);
    // With no module reachable the login shows one message and cannot be entered.
    EXPECT_EQ(dialogs.messages, QStringList{kServerModuleUnreachable});
    EXPECT_EQ(login->exec(), QDialog::Rejected);

    // A module that announces its shutdown: the window stays.
    ASSERT_TRUE(module.listen(host, kServerModulePort));
    open(unionServer);
    ASSERT_TRUE(login->ready()) << dialogs.messages.join(" | ").toStdString();
    login->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return module.hasPendingConnections(); }));
    QTcpSocket* peer = module.nextPendingConnection();
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer->canReadLine(); }));
    // The login greets the module with a line "Oi"; the module's reply "Servidor Fechado!" brings
    // the closed-module message while the window stays up.
    EXPECT_EQ(peer->readLine().trimmed(), QByteArray("Oi"));
    peer->write("Servidor Fechado!\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messages.isEmpty(); }));
    EXPECT_EQ(dialogs.messages, QStringList{kServerModuleClosed});
    EXPECT_TRUE(login->isVisible());

    // Closing the window drops the link.
    login->reject();
    // Rejecting the window closes the link, which the peer sees as leaving the connected state.
    EXPECT_TRUE(QTest::qWaitFor([&] { return peer->state() != QAbstractSocket::ConnectedState; }));
}

TEST(WheelBlock, TheWheelMovesNothing)
{
    ui::installWheelBlock();
    QWidget window;
    auto* spin = new QSpinBox(&window);
    spin->setValue(5);
    auto* combo = new QComboBox(&window);
    combo->addItems({"a", "b", "c"});
    combo->setCurrentIndex(1);
    // Two hundred rows in a 100-pixel-high table can scroll, so a scroll bar still at 0 shows the
    // wheel was blocked.
    auto* grid = new QTableWidget(200, 2, &window);
    grid->resize(200, 100);
    window.show();

    const QPointF at(5, 5);
    for (QWidget* target : {static_cast<QWidget*>(spin), static_cast<QWidget*>(combo), grid->viewport()}) {
        // A delta of -120 is one notch of the wheel downwards.
        QWheelEvent down(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &down);
    }
    EXPECT_EQ(spin->value(), 5);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(grid->verticalScrollBar()->value(), 0);
}

}  // namespace

TEST_F(LoginUi, TillPanelCountersAndHistoryOnTheCashBookTab)
{
    const QDate today = QDate::currentDate();
    test::adminExec(QStringLiteral("DELETE FROM vCaixa WHERE codstr = ?"), {kUnion});
    // A single balance of 80.00 dated two days ago; no row exists for yesterday or today.
    test::adminExec(QStringLiteral("INSERT INTO vCaixa (codstr, data, caixa) VALUES (?, ?, 80.00)"),
                    {kUnion, dates::toSql(today.addDays(-2))});
    // The panel labels end in the receipt numbers padded to six digits: 42 becomes 000042 and 7
    // becomes 000007.
    test::adminExec(QStringLiteral("UPDATE Config SET reciboS = 42, reciboE = 7, mesmo = 0 WHERE codstr = ?"), {kUnion});
    session(QStringLiteral("MESTRE"), QStringLiteral("segredo"));
    select(TfPrincipal::Fluxo);
    EXPECT_EQ(find<QLabel>(principal.get(), "lblSaldoCaixa")->text(), QStringLiteral("R$ 80,00"));
    EXPECT_TRUE(find<QLabel>(principal.get(), "lblReciboSaida")->text().endsWith(QStringLiteral("000042")));
    EXPECT_TRUE(find<QLabel>(principal.get(), "lblReciboEntrada")->text().endsWith(QStringLiteral("000007")));

    // Carried forward at the first show: three rows, the history lists them.
    auto* history = principal->findChild<CaixaHistory*>(QStringLiteral("caixaHistory"));
    ASSERT_TRUE(history);
    CaixaHistoryModel* model = history->model();
    // The first show carried the balance forward into yesterday and today, which, with the row
    // from two days ago, makes three rows.
    ASSERT_EQ(model->rowCount(), 3);
    // Editing yesterday's row changes that day only.
    ASSERT_TRUE(model->setData(model->index(1, 1), QStringLiteral("95,50"), Qt::EditRole));
    auto balance = [&](int daysAgo) {
        return test::adminScalar(QStringLiteral("SELECT caixa FROM vCaixa WHERE codstr = ? AND data = ?"),
                                 {kUnion, dates::toSql(today.addDays(-daysAgo))})
            .toString();
    };
    EXPECT_EQ(balance(1), QStringLiteral("95.50"));
    EXPECT_EQ(balance(0), QStringLiteral("80.00"));

    // "Valor do Caixa..": today's row unless another day was chosen.
    TfVCaixa dlg(*dm, principal.get());
    // Typed in screen form, "1.234,56" is stored as 1234.56 in today's row, and yesterday keeps
    // 95.50.
    find<QLineEdit>(&dlg, "edtNovoValor")->setText(QStringLiteral("1.234,56"));
    ASSERT_TRUE(dlg.save());
    EXPECT_EQ(balance(0), QStringLiteral("1234.56"));
    EXPECT_EQ(balance(1), QStringLiteral("95.50"));
    select(TfPrincipal::Socios);
    EXPECT_EQ(find<QLabel>(principal.get(), "lblSaldoCaixa")->text(), QStringLiteral("R$ 1.234,56"));

    // A day chosen in the history serves one correction, named in the
    // dialog; the panel then shows today again, and the next correction
    // writes today.
    QLabel* panel = find<QLabel>(principal.get(), "lblSaldoCaixa");
    select(TfPrincipal::Fluxo);
    auto* view = history->view();
    const QModelIndex yesterdayRow = model->index(1, 0);
    // Clicking yesterday's row picks that day for the next correction made through the panel.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(yesterdayRow).center());
    // The dialog is modal: it is answered from the event loop it runs.
    auto correctThroughPanel = [&](const QString& typed, QString* dayShown) {
        // The double click below does not return while the modal dialog is open, so this timer
        // answers it from inside that dialog's loop every 10 ms and stops once it finds the
        // dialog.
        QTimer answer;
        answer.setInterval(10);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* d = qobject_cast<TfVCaixa*>(top);
                if (!d || !d->isVisible())
                    continue;
                answer.stop();
                *dayShown = find<QLabel>(d, "lblDiaCaixa")->text();
                find<QLineEdit>(d, "edtNovoValor")->setText(typed);
                QTest::mouseClick(find<QPushButton>(d, "btnSalvarCaixa"), Qt::LeftButton);
            }
        });
        answer.start();
        QTest::mouseDClick(panel, Qt::LeftButton);
    };
    QString shown;
    correctThroughPanel(QStringLiteral("50,00"), &shown);
    // The chosen day served this one correction, while the panel went on showing today's balance.
    EXPECT_EQ(shown, dates::toScreen(today.addDays(-1)));
    EXPECT_EQ(balance(1), QStringLiteral("50.00"));
    EXPECT_EQ(panel->text(), QStringLiteral("R$ 1.234,56")) << "the panel shows today";
    correctThroughPanel(QStringLiteral("10,00"), &shown);
    // With no day chosen the dialog names today, marked " (hoje)", and the correction writes today
    // only.
    EXPECT_EQ(shown, dates::toScreen(today) + QStringLiteral(" (hoje)"));
    EXPECT_EQ(balance(0), QStringLiteral("10.00"));
    EXPECT_EQ(balance(1), QStringLiteral("50.00"));
    EXPECT_EQ(panel->text(), QStringLiteral("R$ 10,00"));

    // The program left open past midnight: the rows stop at yesterday (as
    // they did when today was still tomorrow); the next read carries them
    // forward instead of showing R$ 0,00.
    test::adminExec(QStringLiteral("DELETE FROM vCaixa WHERE codstr = ? AND data = ?"), {kUnion, dates::toSql(today)});
    // With today's row deleted, the next read carries yesterday's 50.00 forward into today, so the
    // panel reads R$ 50,00, not R$ 0,00.
    select(TfPrincipal::Socios);
    EXPECT_EQ(panel->text(), QStringLiteral("R$ 50,00"));
    EXPECT_EQ(balance(0), QStringLiteral("50.00"));
}
