// What a clerk drives all day by keyboard, offscreen on a 1366×768 screen:
// dates typed into empty fields, windows that fit the screen, the till
// history's keys, the search grid's Tab and a destructive question that
// Enter answers with "Não".

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "app/datamodule.h"
#include "cashbook/contabil.h"
#include "db/dates.h"
#include "db/settings.h"
#include "support/testdb.h"
#include "support/uisession.h"
#include "ui/caixaviews.h"
#include "ui/datefield.h"
#include "ui/duestab.h"
#include "ui/look.h"
#include "ui/memberform.h"
#include "ui/pdfpreview.h"
#include "ui/qtdialogs.h"
#include "ui/searchblock.h"
#include "ui/tflogin.h"
#include "ui/tfprincipal.h"

using namespace qv;
using test::find;

namespace {

const QString kUnion = QStringLiteral("7712");

// Answers the modal boxes that open while `action` runs, one key each, in
// order, and keeps the text each box showed.
struct ModalKeys {
    QList<QKeySequence> keys;
    QStringList seen;

    void run(const std::function<void()>& action)
    {
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || keys.isEmpty())
                return;
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                seen << box->text();
            else if (auto* input = qobject_cast<QInputDialog*>(modal))
                seen << input->labelText();
            else
                seen << modal->windowTitle();
            const QKeyCombination k = keys.takeFirst()[0];
            QWidget* target = modal->focusWidget() ? modal->focusWidget() : modal;
            QTest::keyClick(target, k.key(), k.keyboardModifiers());
        });
        timer.start();
        action();
    }
};

// Fields typed into by key, as a clerk does, from a click into the field.
class DateTyping : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        field = new ui::DateField(QStringLiteral("dtTeste"), dialogs, window.get());
        other = new QLineEdit(window.get());
        other->move(0, 40);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // An empty field is clicked into anywhere (the typing starts at the
    // day); a filled one is reached by
    // Tab, which takes the whole date for typing over.
    void typeAndLeave(const QString& keys)
    {
        if (field->date().isValid())
            field->setFocus(Qt::TabFocusReason);
        else
            QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() / 2, field->height() / 2));
        ASSERT_TRUE(field->hasFocus());
        QTest::keyClicks(field, keys);
        other->setFocus();
    }

    ScriptedDialogs dialogs;
    std::unique_ptr<QWidget> window;
    ui::DateField* field = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(DateTyping, WholeDatesTypedFromEmptyAndNonDatesRefused)
{
    other->setFocus();
    EXPECT_EQ(field->displayText(), QString());
    struct Case {
        QString keys;
        QDate before;     // what the field held
        QDate after;      // null: empty
        bool refused;
    };
    const Case cases[] = {
        {"15031980", {}, QDate(1980, 3, 15), false},
        {"01012024", QDate(1980, 3, 15), QDate(2024, 1, 1), false},  // typed over a date
        {"29022024", {}, QDate(2024, 2, 29), false},
        {"31021980", {}, {}, true},                                  // no such day
        {"29022023", QDate(1975, 4, 3), QDate(1975, 4, 3), true},    // back to the date it held
        {"01011850", {}, {}, true},                                  // before 1900
        {"30121899", QDate(1975, 4, 3), QDate(1975, 4, 3), true},    // the stored form of no date
        {"3012189", {}, {}, true},                                   // a year cut short
        {"1503", {}, {}, true},
        {"", QDate(1975, 4, 3), QDate(1975, 4, 3), false},          // only passing through
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.toStdString());
        field->setDate(c.before);
        dialogs.messages.clear();
        typeAndLeave(c.keys);
        EXPECT_EQ(field->date(), c.after);
        EXPECT_EQ(dialogs.messages, c.refused ? QStringList{ui::DateField::kInvalid} : QStringList{});
        EXPECT_EQ(field->displayText(), c.after.isValid() ? dates::toScreen(c.after) : QString());
    }
    // Emptied by hand: the field holds no date, whatever it held.
    field->setDate(QDate(1980, 3, 15));
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    other->setFocus();
    EXPECT_FALSE(field->date().isValid());
    // The stored empty date reads as an empty field, never as 30/12/1899.
    field->setDate(dates::kEmpty);
    EXPECT_EQ(field->displayText(), QString());
    EXPECT_FALSE(field->date().isValid());
}

TEST_F(DateTyping, CalendarPicksAndEnterChecks)
{
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(field->calendar()->isVisible());
    // An empty field's calendar opens on today.
    EXPECT_EQ(field->calendar()->selectedDate(), QDate::currentDate());
    field->calendar()->setSelectedDate(QDate(2001, 9, 7));
    QTest::keyClick(field->calendar()->focusWidget() ? field->calendar()->focusWidget() : field->calendar(),
                    Qt::Key_Return);
    EXPECT_FALSE(field->calendar()->isVisible());
    EXPECT_EQ(field->date(), QDate(2001, 9, 7));

    field->setDate({});
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(5, field->height() / 2));
    QTest::keyClicks(field, QStringLiteral("32132000"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(dialogs.messages, QStringList{ui::DateField::kInvalid});
    EXPECT_FALSE(field->date().isValid());
}

TEST(Translations, QtsOwnTextsInPortuguese)
{
    ASSERT_TRUE(ui::loadPortuguese()) << "Qt's translations (qt6-translations-l10n) not found";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 2), QStringLiteral("1.234,50"));
}

TEST(Questions, EnterAnswersYesOnlyWhereNothingIsLost)
{
    QtDialogs dialogs;
    for (const bool destructive : {false, true}) {
        SCOPED_TRACE(destructive);
        ModalKeys keys{{QKeySequence(Qt::Key_Return)}, {}};
        bool answer = !destructive;
        keys.run([&] {
            answer = destructive ? dialogs.askDestructive(QStringLiteral("Pergunta!"), QStringLiteral("Excluir?"))
                                 : dialogs.ask(QStringLiteral("Confirma"), QStringLiteral("Salvar?"));
        });
        EXPECT_EQ(answer, !destructive);
        EXPECT_EQ(keys.seen.size(), 1);
    }
}

class Screens : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        test::makeUnion(kUnion);
        test::addUser(kUnion, QStringLiteral("MESTRE"), QStringLiteral("segredo"), {.master = true});
        test::adminExec(QStringLiteral("UPDATE Config SET social = '30.00', meses = 1, PagManual = 0, impressora = 0 "
                                       "WHERE codstr = ?"),
                        {kUnion});
        for (const char* nome : {"ANA", "BRUNO DA SILVA", "JOÃO DE DEUS", "MARIA APARECIDA DOS SANTOS"})
            ids_ << test::addMember(kUnion, QString::fromUtf8(nome));
    }

    void open()
    {
        ASSERT_TRUE(ui.openMainWindow(kUnion, QStringLiteral("MESTRE"), QStringLiteral("segredo")))
            << ui.said().toStdString();
        ui.dialogs.messages.clear();
    }
    template <class T = QWidget>
    T* w(const char* name) { return find<T>(ui.principal.get(), name); }
    void select(int tab) { w<QTabWidget>("pcPrincipal")->setCurrentIndex(tab); }

    static inline QVector<int> ids_;
    QtDialogs boxes;  // outlives the session that may use it
    test::UiSession ui;
};

// A one-page PDF, as the receipt preview gets it.
QByteArray onePage()
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&out);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    QPainter p(&pdf);
    p.drawText(QPointF(100, 100), QStringLiteral("Recibo"));
    p.end();
    return out.data();
}

TEST_F(Screens, EveryWindowFitsTheScreenAndResizes)
{
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    ui.start();
    ui.login->show();
    open();
    TfVCaixa caixa(*ui.dm, ui.principal.get());
    PdfPreview preview(onePage(), QStringLiteral("Recibo 000001"), ui.dialogs, ui.principal.get());
    struct Window {
        const char* name;
        QWidget* widget;
        bool resizable;
    };
    const Window windows[] = {
        // The login's server row is hidden below its fixed height.
        {"TfLogin", ui.login.get(), false},
        {"TfPrincipal", ui.principal.get(), true},
        {"TfVCaixa", &caixa, true},
        {"PdfPreview", &preview, true},
    };
    for (const Window& win : windows) {
        SCOPED_TRACE(win.name);
        win.widget->show();
        const QRect frame = win.widget->frameGeometry();
        EXPECT_TRUE(free.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                          << frame.height() << " on " << free.width() << "x" << free.height();
        // Room left for a real frame's title bar and borders.
        EXPECT_LE(frame.height() + 30, free.height());
        const QSize least = win.widget->minimumSizeHint().expandedTo(win.widget->minimumSize());
        EXPECT_LE(least.width(), free.width());
        EXPECT_LE(least.height() + 30, free.height());
        EXPECT_EQ(win.widget->minimumSize() != win.widget->maximumSize(), win.resizable);
        win.widget->hide();
    }
}

TEST_F(Screens, PagesNotBuiltYetAreDisabledWithATip)
{
    ui.start();
    open();
    // The member form's own sub-tabs too, not only the main window's.
    auto* cadastro = w<QTabWidget>("pcCadastro");
    for (int i = 0; i < cadastro->count(); ++i) {
        SCOPED_TRACE(cadastro->tabText(i).toStdString());
        EXPECT_EQ(cadastro->isTabEnabled(i), cadastro->tabToolTip(i) != qv::ui::kNotYet);
    }
    EXPECT_TRUE(cadastro->isTabEnabled(0));
    EXPECT_TRUE(cadastro->isTabEnabled(1));
    EXPECT_TRUE(cadastro->isTabEnabled(2));
}

TEST_F(Screens, TillHistoryEnterSavesEscCancelsStrayKeysDoNothing)
{
    const QDate today = QDate::currentDate();
    test::adminExec(QStringLiteral("DELETE FROM vCaixa WHERE codstr = ?"), {kUnion});
    test::adminExec(QStringLiteral("INSERT INTO vCaixa (codstr, data, caixa) VALUES (?, ?, 10.00)"),
                    {kUnion, dates::toSql(today)});
    ui.start();
    open();
    select(TfPrincipal::Fluxo);
    auto* fluxo = w<QTabWidget>("pcFluxo");
    fluxo->setCurrentWidget(w("tabRelatoriosConsultas"));
    auto* grid = w<QTableView>("gridVCaixa");
    ASSERT_EQ(grid->model()->rowCount(), 1);
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 1));
    auto stored = [&] {
        return test::adminScalar(QStringLiteral("SELECT caixa FROM vCaixa WHERE codstr = ? AND data = ?"),
                                 {kUnion, dates::toSql(today)})
            .toString();
    };
    auto editing = [&] {
        QWidget* f = QApplication::focusWidget();
        return f && f != grid && grid->isAncestorOf(f);
    };

    QTest::keyClicks(grid, QStringLiteral("7"));
    EXPECT_FALSE(editing()) << "a stray key opened the balance";

    struct Step {
        Qt::Key end;
        QString saved;
        QString panel;
    };
    const Step steps[] = {
        {Qt::Key_Escape, QStringLiteral("10.00"), QStringLiteral("R$ 10,00")},
        {Qt::Key_Return, QStringLiteral("1234.56"), QStringLiteral("R$ 1.234,56")},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(int(s.end));
        QTest::keyClick(grid, Qt::Key_F2);
        ASSERT_TRUE(editing());
        QWidget* editor = QApplication::focusWidget();
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("1.234,56"));
        QTest::keyClick(editor, s.end);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_FALSE(editing());
        EXPECT_EQ(stored(), s.saved);
        EXPECT_EQ(w<QLabel>("lblSaldoCaixa")->text(), s.panel);
        EXPECT_EQ(grid->model()->index(0, 1).data().toString(), s.panel);
    }
    EXPECT_TRUE(ui.dialogs.messages.isEmpty()) << ui.said().toStdString();

    // A double click on the balance opens "Valor do Caixa.." once.
    int opened = 0;
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dlg = qobject_cast<TfVCaixa*>(QApplication::activeModalWidget())) {
            ++opened;
            dlg->reject();
        }
    });
    closer.start();
    QWidget* value = w("lblSaldoCaixa");
    QTest::mouseDClick(value, Qt::LeftButton);
    EXPECT_EQ(opened, 1);
}

TEST_F(Screens, TabLeavesTheSearchGridAndTheHighlightFollowsTheMemberShown)
{
    ui.start();
    open();
    auto* block = w<SearchBlock>("buscaSocios");
    auto* text = find<QLineEdit>(block, "edtBusca");
    auto* grid = find<QTableView>(block, "grdBusca");
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("joao"));
    EXPECT_EQ(block->currentId(), ids_[2]) << "JOAO finds JOÃO";
    QTest::keyClick(text, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(w<QLineEdit>("edtNome")->text(), QStringLiteral("MARIA APARECIDA DOS SANTOS"));
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), grid);
    EXPECT_FALSE(grid->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(block->currentId(), ids_[3]) << "Tab walked the list";

    // A letter typed in the list goes to the search, not to the list's own
    // first-letter search.
    grid->setFocus();
    QTest::keyClicks(grid, QStringLiteral("b"));
    EXPECT_EQ(text->text(), QStringLiteral("JOAOB"));
    EXPECT_EQ(block->currentId(), ids_[3]);

    // A new record: nothing highlighted; a record loaded by another way:
    // the highlight on him.
    QTest::mouseClick(w<QPushButton>("btnNovoCadastro"), Qt::LeftButton);
    EXPECT_TRUE(grid->selectionModel()->selectedRows().isEmpty());
    w<MemberForm>("frmCadastroSocios")->editaSocio(ids_[1]);
    EXPECT_EQ(block->currentId(), ids_[1]);
    EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 1);
    // Searching without choosing, then going elsewhere: back on the member shown.
    text->setFocus();
    text->clear();
    QTest::keyClicks(text, QStringLiteral("ana"));
    EXPECT_EQ(block->currentId(), ids_[0]);
    w("edtNome")->setFocus();
    EXPECT_EQ(block->currentId(), ids_[1]);
    EXPECT_EQ(w<QLineEdit>("edtNome")->text(), QStringLiteral("BRUNO DA SILVA"));
    // The same through the list: Tab into it, Tab out of it.
    text->setFocus();
    text->clear();
    QTest::keyClicks(text, QStringLiteral("ana"));
    QTest::keyClick(text, Qt::Key_Tab);
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(block->currentId(), ids_[1]);
    EXPECT_EQ(w<QLineEdit>("edtNome")->text(), QStringLiteral("BRUNO DA SILVA"));
}

// Del, Enter, Enter on a receipt of three months, with the program's own
// message boxes: the reason is taken, the question answers "Não".
TEST_F(Screens, DeleteThenEnterEnterDeletesNothing)
{
    // The session with Qt's own boxes instead of a script.
    ui.login.reset();
    ui.principal.reset();
    ui.dm.reset();
    ui.dm = std::make_unique<TDM>(test::install(), boxes);
    ui.dm->start();
    ui.principal = std::make_unique<TfPrincipal>(*ui.dm, boxes);
    ui.login = std::make_unique<TfLogin>(*ui.dm, boxes);
    ASSERT_TRUE(ui.enter(kUnion, QStringLiteral("MESTRE"), QStringLiteral("segredo")));
    ui.principal->show();
    QApplication::setActiveWindow(ui.principal.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(ui.principal.get()));
    const int member = ids_[0];
    const int year = QDate::currentDate().year();
    for (int mes : {1, 2, 3})
        test::adminExec(QStringLiteral("INSERT INTO FINANCEIRO (idSocio, ano, mes, valor, data, agrupador, tipoPag, "
                                       "PagManual, retificador, Total, str, deletado) "
                                       "VALUES (?, ?, ?, 30.00, CURDATE(), 990001, 0, 0, 1, 90.00, ?, 0)"),
                        {member, year, mes, kUnion});
    select(TfPrincipal::Mensalidades);
    auto* tab = w<DuesTab>("frmMensalidades");
    tab->selectMember(member, true);
    auto* ledger = w<QTableWidget>("grdMensalidades");
    ledger->setFocus();
    ledger->setCurrentCell(0, 2);

    ModalKeys keys{{QKeySequence(Qt::Key_T), QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Return)}, {}};
    keys.run([&] { QTest::keyClick(ledger, Qt::Key_Delete); });
    EXPECT_TRUE(keys.keys.isEmpty()) << keys.seen.join(" | ").toStdString();
    EXPECT_TRUE(keys.seen.join(QLatin1Char('|')).contains(QStringLiteral("Deseja realmente excluir?")))
        << keys.seen.join(" | ").toStdString();
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT COUNT(*) FROM FINANCEIRO WHERE idSocio = ? AND deletado = 0"),
                                {member})
                  .toInt(),
              3)
        << keys.seen.join(" | ").toStdString();
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT COUNT(*) FROM HistoricoDelete WHERE CodStr = ?"), {kUnion})
                  .toInt(),
              0);
    test::adminExec(QStringLiteral("DELETE FROM FINANCEIRO WHERE idSocio = ?"), {member});
}

// The reports page through the main window: its tools sit above the till's
// history, fit on the office screen, and answer from the session's union.
TEST_F(Screens, ReportsPageHoldsTheStatementChequesAndAccountingTools)
{
    ASSERT_TRUE((contabil::CodeLetters{QStringLiteral("m"), QStringLiteral("R")}).save(InstallationSettings::path()));
    ui.start();
    open();
    select(TfPrincipal::Fluxo);
    w<QTabWidget>("pcFluxo")->setCurrentWidget(w("tabRelatoriosConsultas"));
    for (const char* name : {"grpRelatoriosPlano", "grpConsultaCheques", "grpExportacaoContabil", "gridVCaixa"}) {
        SCOPED_TRACE(name);
        QWidget* box = w(name);
        EXPECT_TRUE(box->isVisible());
        EXPECT_TRUE(ui.principal->rect().contains(box->mapTo(ui.principal.get(), box->rect().bottomRight())));
    }
    w<QPushButton>("btnGerarCodigo")->click();
    // kUnion 7712 and the name the login list shows ("STR DE MUNICIPIO 7712").
    EXPECT_EQ(ui.dialogs.messages.value(0), contabil::kCodigoPrefixo + QStringLiteral("S88m23R"));
}

}  // namespace
