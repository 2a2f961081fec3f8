// The provisional card read back from its PDF (texts, layout, month line,
// the QR symbol back to the holder's link), and the card buttons through
// the main window: the type and confirmation dialogs, closing them, the
// dependent's request, the card service's move and the delivery, with the
// counts of "Informações".

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

#include "cards/link.h"
#include "cards/provisional.h"
#include "cards/requests.h"
#include "printing/render/cardprint.h"
#include "support/pdftext.h"
#include "support/uisession.h"
#include "ui/carddialogs.h"
#include "ui/collaboratorswindow.h"
#include "ui/dependentstab.h"
#include "ui/memberform.h"
#include "ui/pdfpreview.h"
#include "ui/rafflewindows.h"
#include "ui/searchblock.h"
#include "ui/tfprincipal.h"

using namespace qv;
using namespace qv::cards;
using qv::test::find;
using qv::test::whenModal;

namespace {

// Checks the provisional card PDFs by reading their text with pdfText and their QR symbol with
// pdftoppm and zbarimg. It then drives the card buttons of the real main window for kUnion.
// CardsUi creates the union and a master user once per suite. Before each test it clears the
// union's member and dependent card rows and adds two members with photos. provisional renders a
// card and keeps its link in lastLink for the QR comparison. CardsScreen opens the main window as
// the master user. whenModal callbacks registered before a click act on the dialogs that click
// opens, and ui.dialogs.answers replies to the questions in order.
const QString kUnion = QStringLiteral("7926");

QVariant scalar(const QString& sql, const QVariantList& v = {}) { return test::adminScalar(sql, v); }

// Adds a member of kUnion with what the card prints: the matricula, the association date and a CI
// made of "RG" plus the matricula, so 101 gives RG101. It also sets a fixed birth date old enough
// to raise no travel age message, tipoSocio 1 and a photo attachment flagged foto 1.
int addMember(const QString& nome, const QString& cpf, const QString& matricula, const QDate& associacao)
{
    const int id = test::addMember(kUnion, nome, cpf);
    test::adminExec(QStringLiteral("UPDATE DADOS SET matricula = ?, associacao = ?, ci = ?, nascimento = '1950-04-02', "
                                   "tipoSocio = 1 "
                                   "WHERE id = ?"),
                    {matricula, associacao, QStringLiteral("RG") + matricula, id});
    test::adminExec(QStringLiteral("INSERT INTO ANEXOS (idSocio, foto, anexo) VALUES (?, 1, ?)"), {id, test::jpegLogo()});
    return id;
}

// The QR symbols of the PDF's first page, read back.
QString qrOf(const QString& pdf)
{
    // pdftoppm with -singlefile renders only the first page at 200 dpi and appends ".png" to the
    // name given. A leading U+FEFF, the byte order mark read as text, is dropped so the result
    // compares with the bare link.
    const QString png = test::scratch().filePath(QStringLiteral("qr"));
    test::run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"),
                                           QStringLiteral("-singlefile"), pdf, png});
    QString read = test::run(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png + ".png"})
                       .trimmed();
    if (read.startsWith(QChar(0xFEFF)))
        read = read.mid(1);
    return read;
}

class CardsUi : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        test::makeUnion(kUnion);
        test::addUser(kUnion, QStringLiteral("MESTRE"), QStringLiteral("segredo"), {.master = true});
    }
    void SetUp() override
    {
        // Only this union's member and dependent card rows are cleared here. The collaborator test
        // removes its own rows.
        for (const char* t : {"Cartoes", "CartoesDep"})
            test::adminExec(QStringLiteral("DELETE FROM %1 WHERE codStr = ?").arg(QLatin1String(t)), {kUnion});
        ana = addMember(QStringLiteral("ANA LOADED"), QStringLiteral("529.982.247-25"), QStringLiteral("101"),
                        QDate(2001, 5, 2));
        bia = addMember(QStringLiteral("BIA CURSOR"), QStringLiteral("111.444.777-35"), QStringLiteral("202"),
                        QDate(2010, 1, 3));
        s.codStr = kUnion;
        s.usa = 1;
    }

    QByteArray provisional(Holder h, int id, bool viagem, const QDate& today)
    {
        // Reads the card data for the given day through its own app connection. The link is built
        // from the stored settings with the linkId and linkKind the data supplies; for a dependent
        // these give the member's link. That link is kept in lastLink.
        const std::optional<CardData> c = cardData(test::appDb(QStringLiteral("cards-ui")), s, h, id, today);
        EXPECT_TRUE(c);
        const std::optional<QString> l = link(CardSettings::read(), c->linkId, c->linkKind);
        EXPECT_TRUE(l);
        lastLink = *l;
        return provisionalPdf(*c, viagem, today, *l);
    }

    Session s;
    int ana = 0, bia = 0;
    QString lastLink;
};

// A's card is A's whatever another list shows: its name, CPF and link;
// the month line two months on; the layout asked for.
TEST_F(CardsUi, ProvisionalCardReadBack)
{
    // The standard layout shows the union's name from Config, the title and the member's fields.
    // The month line is two months on, so a March issue reads maio and a December one reads
    // fevereiro of the next year.
    const QString standard = test::store(provisional(Holder::Member, ana, false, QDate(2025, 3, 10)), "provisorio");
    const QString text = test::pdfText(standard);
    EXPECT_TRUE(text.contains(scalar(QStringLiteral("SELECT nome FROM Config WHERE codstr = ?"), {kUnion}).toString()));
    for (const char* shown : {"CARTÃO PROVISÓRIO", "ANA LOADED", "529.982.247-25", "RG101", "101",
                              "02/05/2001", "maio 2025"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << " in " << text.toStdString();
    // No text of the other member may appear, although the search cursor in the screen tests
    // points at it.
    EXPECT_FALSE(text.contains(QStringLiteral("BIA"))) << text.toStdString();
    EXPECT_EQ(qrOf(standard), lastLink);
    // ogico is the member's id and ipo is 010.
    EXPECT_TRUE(lastLink.contains(QStringLiteral("&ogico=%1&ipo=010").arg(ana)));

    const QString travel = test::store(provisional(Holder::Member, ana, true, QDate(2025, 12, 1)), "provisorio-viagem");
    const QString t2 = test::pdfText(travel);
    // The travel layout has no title or union name of its own (its artwork names it).
    EXPECT_TRUE(t2.contains(QStringLiteral("fevereiro 2026")));
    EXPECT_TRUE(t2.contains(QStringLiteral("ANA LOADED")));
    EXPECT_TRUE(t2.contains(QStringLiteral("02/05/2001")));
    EXPECT_FALSE(t2.contains(QStringLiteral("CARTÃO PROVISÓRIO")));
    EXPECT_FALSE(t2.contains(scalar(QStringLiteral("SELECT nome FROM Config WHERE codstr = ?"), {kUnion}).toString()));

    // The dependent gets its own CI so the card has a document number to show.
    test::adminExec(QStringLiteral("INSERT INTO DEPENDENTES (idSocio, nome, cpf, ci, status, sexo) "
                                   "VALUES (?, 'CAIO FILHO', '390.533.447-05', 'RGCAIO', 0, 0)"),
                    {ana});
    const int caio = scalar(QStringLiteral("SELECT MAX(id) FROM DEPENDENTES WHERE idSocio = ?"), {ana}).toInt();
    const QString dep = test::store(provisional(Holder::Dependent, caio, true, QDate(2025, 3, 10)), "provisorio-dep");
    const QString t3 = test::pdfText(dep);
    // The dependent's card shows the member's matricula 101 and the issue day.
    for (const char* shown : {"CARTÃO PROVISÓRIO DEPENDENTE", "CAIO FILHO", "390.533.447-05", "101", "10/03/2025"})
        EXPECT_TRUE(t3.contains(QString::fromUtf8(shown))) << shown << " in " << t3.toStdString();
    EXPECT_TRUE(t3.contains(QStringLiteral("CARTÃO PROVISÓRIO")));  // dependents have the standard layout
    EXPECT_EQ(qrOf(dep), lastLink);
    EXPECT_TRUE(lastLink.endsWith(QStringLiteral("&ogico=%1&ipo=010").arg(ana)));  // the member's link
}

class CardsScreen : public CardsUi {
protected:
    void SetUp() override
    {
        CardsUi::SetUp();
        ui.start();
        // ASSERT stops the test if the login fails, printing what the session said.
        ASSERT_TRUE(ui.openMainWindow(kUnion, QStringLiteral("MESTRE"), QStringLiteral("segredo"))) << ui.said().toStdString();
        form = find<MemberForm>(ui.principal.get(), "frmCadastroSocios");
    }
    template <class T>
    T* w(const char* name) { return find<T>(ui.principal.get(), name); }
    QString count(const char* name) { return w<QLabel>(name)->text(); }
    int rows(const char* table, const char* key, int id)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(QLatin1String(table), QLatin1String(key)),
                      {id})
            .toInt();
    }

    test::UiSession ui;
    MemberForm* form = nullptr;
};

TEST_F(CardsScreen, MemberRequestDeliveryAndCounts)
{
    // Loads the first member into the form; the card button reflects the loaded member's state.
    form->editaSocio(ana);
    // The search's cursor moves on to another member while A stays loaded:
    // the card asked for is still A's.
    auto* busca = w<SearchBlock>("buscaSocios");
    // The search cursor now points at the other member while the form keeps the first.
    ASSERT_TRUE(busca->setCurrentId(bia));
    ASSERT_EQ(busca->currentId(), bia);
    auto* button = w<QPushButton>("btnPedirCartao");
    EXPECT_EQ(button->text(), kPedirCartao);
    EXPECT_EQ(count("lblCartoesSocio1"), QStringLiteral("0"));

    // The type dialog closed by its close box: no request, whatever was chosen.
    whenModal<CardTypeDialog>([](CardTypeDialog* d) {
        find<QAbstractButton>(d, "rbMulher")->click();
        d->close();
    });
    button->click();
    EXPECT_EQ(rows("Cartoes", "idSocio", ana), 0);

    // "Mulher", confirmed, no provisional card.
    QString escolhido;
    // The confirmation callback is registered inside the type dialog's callback, so it waits for
    // the confirmation that btnConfirmarSelecao opens.
    whenModal<CardTypeDialog>([&](CardTypeDialog* d) {
        find<QAbstractButton>(d, "rbMulher")->click();
        whenModal<CardConfirmDialog>([&](CardConfirmDialog* c) {
            escolhido = find<QLabel>(c, "lblCartaoEscolhido")->text();
            find<QPushButton>(c, "btnConfirmarCartao")->click();
        });
        find<QPushButton>(d, "btnConfirmarSelecao")->click();
    });
    // The one answer declines the provisional print question that follows the confirmed request.
    ui.dialogs.answers = {false};
    button->click();
    EXPECT_EQ(escolhido, QStringLiteral("O cartão escolhido foi MULHER"));
    EXPECT_EQ(ui.dialogs.questions.value(0), kPrintProvisional);
    // Mulher is stored as tipo 4 in state 1, only on the loaded member's row. The state 1 count
    // label then reads 1.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT(status, '/', tipo) FROM Cartoes WHERE idSocio = ?"), {ana}).toString(),
              QStringLiteral("1/4"));
    EXPECT_EQ(rows("Cartoes", "idSocio", bia), 0);
    EXPECT_EQ(button->text(), QStringLiteral("Cartão Solicitado"));
    EXPECT_EQ(count("lblCartoesSocio1"), QStringLiteral("1"));

    // The card service dispatches it; the member loaded again shows it, and the union hands it over.
    QProcess service;
    // Called with only the union and the target state 3, the card service moves the loaded
    // member's row to that state.
    service.start(QStringLiteral(QUORVO_CARD_SERVICE),
                  {QStringLiteral("--union"), kUnion, QStringLiteral("--to"), QStringLiteral("3")});
    ASSERT_TRUE(service.waitForFinished(20000));
    // Loading the member again is what refreshes the button from the moved row.
    form->editaSocio(ana);
    EXPECT_EQ(button->text(), QStringLiteral("Cartão\nDespachado"));
    ui.dialogs.questions.clear();
    ui.dialogs.answers = {true};
    // A yes to q3 delivers the card, so one member moves from the state 1 count label to the state
    // 4 count label.
    button->click();
    EXPECT_EQ(ui.dialogs.questions, QStringList{texts(Holder::Member).q3});
    EXPECT_EQ(button->text(), QStringLiteral("Cartão\nENTREGUE"));
    EXPECT_EQ(count("lblCartoesSocio1"), QStringLiteral("0"));
    EXPECT_EQ(count("lblCartoesSocio4"), QStringLiteral("1"));
    EXPECT_TRUE(ui.dialogs.messages.isEmpty()) << ui.said().toStdString();
}

TEST_F(CardsScreen, ConfirmationClosedAndProvisionalFromTheQuestion)
{
    form->editaSocio(ana);
    auto* button = w<QPushButton>("btnPedirCartao");
    // The confirmation closed by its close box: no request.
    whenModal<CardTypeDialog>([&](CardTypeDialog* d) {
        find<QAbstractButton>(d, "rbViagem")->click();
        whenModal<CardConfirmDialog>([](CardConfirmDialog* c) { c->close(); });
        find<QPushButton>(d, "btnConfirmarSelecao")->click();
    });
    button->click();
    EXPECT_EQ(rows("Cartoes", "idSocio", ana), 0);
    EXPECT_TRUE(ui.dialogs.messages.isEmpty()) << ui.said().toStdString();  // 75 years old: no age message

    // A request in state 1: not cancelled, a provisional card asked for;
    // it follows the type dialog's current choice, "+Viagem".
    test::adminExec(QStringLiteral("INSERT INTO Cartoes (codStr, idSocio, data, status, tipo) VALUES (?, ?, NOW(), 1, 1)"),
                    {kUnion, ana});
    QString text;
    // The preview's PDF is stored and its text read before the preview is closed.
    whenModal<PdfPreview>([&](PdfPreview* p) {
        text = test::pdfText(test::store(p->pdf(), QStringLiteral("provisorio-tela")));
        p->close();
    });
    ui.dialogs.answers = {false, true};
    button->click();
    EXPECT_EQ(ui.dialogs.questions, (QStringList{texts(Holder::Member).q1, kPrintProvisional}));
    EXPECT_TRUE(text.contains(QStringLiteral("ANA LOADED"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("CARTÃO PROVISÓRIO")));  // the "+Viagem" layout
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM Cartoes WHERE idSocio = ?"), {ana}).toInt(), 1);

    // The card refused as wrong, by its button or by Esc, takes the
    // choice back to "Padrão"; the close box above kept it.
    for (const bool byEsc : {false, true}) {
        SCOPED_TRACE(byEsc ? "Esc" : "button");
        // State 0 is reset on each pass, so the click opens the type dialog again.
        test::adminExec(QStringLiteral("UPDATE Cartoes SET status = 0 WHERE idSocio = ?"), {ana});
        int after = 0;
        whenModal<CardTypeDialog>([&](CardTypeDialog* d) {
            find<QAbstractButton>(d, "rbMulher")->click();
            whenModal<CardConfirmDialog>([&](CardConfirmDialog* c) {
                if (byEsc)
                    QTest::keyClick(c, Qt::Key_Escape);
                else
                    find<QPushButton>(c, "btnCancelarCartao")->click();
            });
            find<QPushButton>(d, "btnConfirmarSelecao")->click();
        });
        button->click();
        // A second click only reads the dialog's current choice and closes it, which writes
        // nothing. The choice must be back at 1 after the refusal.
        whenModal<CardTypeDialog>([&](CardTypeDialog* d) {
            after = d->current();
            d->close();
        });
        button->click();
        EXPECT_EQ(after, 1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM Cartoes WHERE idSocio = ?"), {ana}).toInt(), 0);
    }
}

TEST_F(CardsScreen, DependentRequest)
{
    test::adminExec(QStringLiteral("INSERT INTO DEPENDENTES (idSocio, nome, cpf, status, sexo) "
                                   "VALUES (?, 'CAIO FILHO', '390.533.447-05', 0, 0)"),
                    {ana});
    const int caio = scalar(QStringLiteral("SELECT MAX(id) FROM DEPENDENTES WHERE idSocio = ?"), {ana}).toInt();
    // The AnexosG row of tipo 0 is the dependent's photo, without which the request is refused.
    test::adminExec(QStringLiteral("INSERT INTO AnexosG (tipo, idG, anexo) VALUES (0, ?, ?)"), {caio, test::jpegLogo()});
    form->editaSocio(ana);
    // processEvents lets the events queued by the tab change run before the dependent button is
    // checked.
    form->subTabs()->setCurrentIndex(1);
    QCoreApplication::processEvents();
    auto* button = w<QPushButton>("btnPedirCartaoDependente");
    ASSERT_TRUE(button->isEnabled());
    EXPECT_EQ(button->text(), kPedirCartao);
    QString escolhido;
    // Only the confirmation is registered for the dependent, and it must name DEPENDENTE; no type
    // dialog is expected.
    whenModal<CardConfirmDialog>([&](CardConfirmDialog* c) {
        escolhido = find<QLabel>(c, "lblCartaoEscolhido")->text();
        find<QPushButton>(c, "btnConfirmarCartao")->click();
    });
    ui.dialogs.answers = {false};
    button->click();
    EXPECT_EQ(escolhido, QStringLiteral("O cartão escolhido foi DEPENDENTE"));
    // The dependent's row in CartoesDep carries the union, state 1 and tipo 1.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT(codStr, '/', status, '/', tipo) FROM CartoesDep WHERE idDep = ?"), {caio})
                  .toString(),
              kUnion + QStringLiteral("/1/1"));
    EXPECT_EQ(button->text(), QStringLiteral("Cartão Solicitado"));
    EXPECT_EQ(count("lblCartoesSocio1"), QStringLiteral("0"));  // dependents are not counted
    EXPECT_TRUE(ui.dialogs.messages.isEmpty()) << ui.said().toStdString();
}

}  // namespace

namespace {

// "Cadastrar Colaborador" of the information tab: the collaborator under
// the window's cursor asks for his card through the same desk as a member,
// the button and the counts follow, and the hidden "Sorteio" opens the
// staff raffle window for him.
TEST_F(CardsScreen, CollaboratorRequestAndStaffRaffleFromTheWindow)
{
    // Collaborators' CPFs are checked across unions: none is left behind
    // for the other suites.
    const auto clear = [] {
        // Card rows are matched through the union's collaborators, because Portal.Cartoes is
        // reached here by idFunc; then the collaborators go.
        test::adminExec(QStringLiteral("DELETE C FROM Portal.Cartoes C JOIN Portal.Funcionarios F ON F.id = C.idFunc "
                                       "WHERE F.CodStr = ?"),
                        {kUnion});
        test::adminExec(QStringLiteral("DELETE FROM Portal.Funcionarios WHERE CodStr = ?"), {kUnion});
    };
    clear();
    // A shared_ptr with a null pointer still calls its deleter, so clear runs when the test
    // leaves, even after a failed ASSERT.
    const std::shared_ptr<void> cleared(nullptr, [&](void*) { clear(); });
    test::adminExec(QStringLiteral("INSERT INTO Portal.Funcionarios (CodStr, Nome, CPF, RG, Funcao, Endereco, Municipio, "
                                   "Status, Foto) VALUES (?, 'JOANA STAFF', '935.411.347-80', '123', 'SECRETÁRIA', "
                                   "'RUA A', 'SANTA CLARA', 0, ?)"),
                    {kUnion, test::jpegLogo()});
    const int joana =
        scalar(QStringLiteral("SELECT MAX(id) FROM Portal.Funcionarios WHERE CodStr = ?"), {kUnion}).toInt();
    // The collaborator was inserted behind the window's back, so the counts are refreshed before
    // the first read.
    ui.principal->refreshCardCounts();
    EXPECT_EQ(count("lblCartoesColaborador1"), QStringLiteral("0"));

    QString before, after, escolhido;
    bool raffleOpened = false;
    // The steps below run while the collaborators window is modal. They request through its
    // button, read the caption again, open the raffle and reject it, then accept the window so the
    // click below returns.
    whenModal<CollaboratorsWindow>([&](CollaboratorsWindow* w) {
        auto* button = find<QPushButton>(w, "btnPedirCartao");
        before = button->text();
        whenModal<CardConfirmDialog>([&](CardConfirmDialog* c) {
            escolhido = find<QLabel>(c, "lblCartaoEscolhido")->text();
            find<QPushButton>(c, "btnConfirmarCartao")->click();
        });
        ui.dialogs.answers = {false};
        button->click();
        after = button->text();
        whenModal<qv::ui::StaffRaffleDialog>([&](qv::ui::StaffRaffleDialog* d) {
            raffleOpened = true;
            d->reject();
        });
        find<QPushButton>(w, "btnSorteio")->click();
        w->accept();
    });
    // This click opens the collaborators window that the callback above acts on.
    w<QPushButton>("btnCadastrarColaborador")->click();
    EXPECT_EQ(before, kPedirCartao);
    EXPECT_EQ(escolhido, texts(Holder::Collaborator).escolhido);
    EXPECT_EQ(after, QStringLiteral("Cartão Solicitado"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM Portal.Cartoes WHERE idFunc = ?"), {joana}).toInt(), 1);
    EXPECT_EQ(count("lblCartoesColaborador1"), QStringLiteral("1"));
    EXPECT_TRUE(raffleOpened);
    EXPECT_TRUE(ui.dialogs.messages.isEmpty()) << ui.said().toStdString();

    // The collaborator's provisional card: its own title, no registration
    // number, the collaborator's link.
    const QString pdf = test::store(provisional(Holder::Collaborator, joana, false, QDate(2025, 3, 10)), "provisorio-colab");
    const QString text = test::pdfText(pdf);
    for (const char* shown : {"CARTÃO PROVISÓRIO COLABORADOR", "JOANA STAFF", "935.411.347-80", "10/03/2025"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << " in " << text.toStdString();
    EXPECT_EQ(qrOf(pdf), lastLink);
    EXPECT_TRUE(lastLink.endsWith(QStringLiteral("&ogico=%1&ipo=020").arg(joana))) << lastLink.toStdString();
}

}  // namespace
