// The three "Convênios" screens driven by object name through the main
// window after a real login: an offer registered and sorted, an order with
// a cash down payment (receipt and term read back from their PDFs), two
// payments and the reprinted term, the order closed, another settled by
// agreement and its reason shown. QUORVO_SHOTS=<folder> keeps pictures.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "db/dates.h"
#include "orders/orders.h"
#include "support/pdftext.h"
#include "support/testdb.h"
#include "support/uisession.h"
#include "ui/datefield.h"
#include "ui/pdfpreview.h"
#include "ui/searchblock.h"
#include "ui/tfprincipal.h"

using namespace qv;
using test::find;

namespace {

// Union code under which every fixture row, login and vCaixa query is made; the restricted test
// below creates its own union with the same code.
const QString kUnion = QStringLiteral("7253");

// Suite data is made once, while each test logs in afresh in SetUp, lands on the Convênios tab and
// starts the timer that captures every PDF preview the screens open.
class OrdersUi : public ::testing::Test {
protected:
    // Runs once before the suite's tests, so the two members and the master user are shared by
    // every test of the fixture.
    static void SetUpTestSuite()
    {
        test::makeUnion(kUnion, QStringLiteral("STR DE VALE VERDE"), QStringLiteral("VALE VERDE"));
        test::addUser(kUnion, QStringLiteral("MESTRE"), QStringLiteral("segredo"), {.master = true});
        // The cnpj written here is the one the contract term is later expected to quote after
        // "estabelacido no CNPJ:".
        test::adminExec(QStringLiteral("UPDATE Config SET impressora = 0, municipio = 'VALE VERDE', "
                                       "cnpj = '12.345.678/0001-95' WHERE codstr = ?"),
                        {kUnion});
        // The CI, endereco and localidade set just below are the values the term's "Eu, ANA
        // PEREIRA ... CI.nº: 7654321" and "residente e domiciliado em ..." lines are checked
        // against.
        socio = test::addMember(kUnion, QStringLiteral("ANA PEREIRA"), QStringLiteral("529.982.247-25"));
        test::adminExec(QStringLiteral("UPDATE DADOS SET ci = '7654321', endereco = 'ESTRADA GERAL, KM 3', "
                                       "localidade = 'LINHA ALTA', inadimplente = 0 WHERE id = ?"),
                        {socio});
        outro = test::addMember(kUnion, QStringLiteral("BRUNO SOUZA"));
    }

    void SetUp() override
    {
        // Makes the default QLocale machine-independent for the whole test; TearDown puts the
        // system locale back.
        QLocale::setDefault(QLocale::c());
        const bool opened = ui.openMainWindow(kUnion, QStringLiteral("MESTRE"), QStringLiteral("segredo"));
        // A failed login is tolerated only when pictures are being kept and the main window still
        // came up; otherwise the failure prints what the session reported.
        ASSERT_TRUE(opened || (qEnvironmentVariableIsSet("QUORVO_SHOTS") && ui.principal->isVisible()))
            << ui.said().toStdString();
        w<QTabWidget>("pcPrincipal")->setCurrentIndex(TfPrincipal::Convenios);
        // Switching to the Convênios tab must not raise any dialog message.
        ASSERT_TRUE(ui.dialogs.messages.isEmpty()) << ui.said().toStdString();
        // Every preview the screens open is read and closed.
        previews.setInterval(20);
        // A modal preview runs its own event loop, so the timer still fires while a click is
        // blocked inside it; grabbing the PDF bytes and rejecting the dialog lets that click
        // return, and pdfs keeps the documents in the order they were opened.
        QObject::connect(&previews, &QTimer::timeout, [this] {
            if (auto* p = qobject_cast<PdfPreview*>(QApplication::activeModalWidget())) {
                pdfs << p->pdf();
                p->reject();
            }
        });
        previews.start();
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // Looks up a child of the main window by object name, cast to T.
    template <class T = QWidget>
    T* w(const char* name) { return find<T>(ui.principal.get(), name); }
    void click(const char* name) { w<QAbstractButton>(name)->click(); }
    // Focus, select-all, then real key events: the old text is replaced, and the screen reacts as
    // to typing, e.g. edtValorPedido becomes 125,00 after "10" is typed against a 12,50 offer.
    void type(const char* name, const QString& text)
    {
        auto* e = w<QLineEdit>(name);
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // Does nothing unless QUORVO_SHOTS names a folder; then the whole main window is saved there
    // as <name>.png.
    void shot(const QString& name)
    {
        const QString dir = qEnvironmentVariable("QUORVO_SHOTS");
        if (!dir.isEmpty())
            ui.principal->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // Stores the i-th captured PDF under name and returns its text; an out-of-range i gives an
    // empty QByteArray to store.
    QString pdf(int i, const QString& name) { return test::pdfText(test::store(pdfs.value(i), name)); }
    // Today's cash balance for the union, read from the vCaixa view; the payment checks compare it
    // before and after.
    Money till()
    {
        return Money::fromSql(test::adminScalar(QStringLiteral("SELECT caixa FROM vCaixa WHERE codstr = ? AND data = ?"),
                                                {kUnion, dates::toSql(QDate::currentDate())}));
    }
    // Tries each entry in turn until pickedId matches, then emits activated as a user's choice
    // would, since setCurrentIndex alone does not emit it; with no match, FAIL() ends only this
    // helper and the last entry stays current.
    void pickMember(int id)
    {
        auto* picker = w<MemberPicker>("cbSocioPedido");
        for (int i = 0; i < picker->count(); ++i) {
            picker->setCurrentIndex(i);
            if (picker->pickedId() == id) {
                emit picker->activated(i);
                return;
            }
        }
        FAIL() << "member not listed";
    }
    // Selects the first row whose column 0 equals nome exactly and returns its index, or -1 when
    // none matches; every row is expected to have an item in column 0.
    int selectOrder(const QString& nome)
    {
        auto* grid = w<QTableWidget>("gridPedidos");
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 0)->text() == nome) {
                grid->selectRow(r);
                return r;
            }
        return -1;
    }

    // Static, so the ids set in SetUpTestSuite reach every fixture instance.
    static inline int socio = 0, outro = 0;
    QTimer previews;
    QList<QByteArray> pdfs;
    test::UiSession ui;
};

// A user kept out of the members' area still orders for a member: the
// order page's list of members is read when he enters the tab.
TEST(OrdersUiRestricted, AUserKeptOutOfTheMembersAreaPicksMembers)
{
    test::makeUnion(kUnion, QStringLiteral("STR DE VALE VERDE"), QStringLiteral("VALE VERDE"));
    // This user has only p1 set, not master like MESTRE.
    test::addUser(kUnion, QStringLiteral("BALCAO"), QStringLiteral("segredo"), {.p1 = true});
    test::addMember(kUnion, QStringLiteral("CARLA RESTRITA"));
    test::UiSession ui;
    ASSERT_TRUE(ui.openMainWindow(kUnion, QStringLiteral("BALCAO"), QStringLiteral("segredo"))) << ui.said().toStdString();
    // Entering the tab is the only step taken before the picker is read, so the list must already
    // be filled by then.
    find<QTabWidget>(ui.principal.get(), "pcPrincipal")->setCurrentIndex(TfPrincipal::Convenios);
    auto* picker = find<MemberPicker>(ui.principal.get(), "cbSocioPedido");
    QStringList names;
    for (int i = 0; i < picker->count(); ++i)
        names << picker->itemText(i);
    EXPECT_TRUE(names.contains(QStringLiteral("CARLA RESTRITA"))) << names.join(QLatin1Char('|')).toStdString();
}

}  // namespace

TEST_F(OrdersUi, OfferOrderPaymentsTermAndAgreement)
{
    // "Cadastrar Convênios".
    w<QLineEdit>("edtDescricaoConvenio")->setText(QStringLiteral("semente de feijão"));
    // Values are typed with a comma decimal, as a user would enter them.
    type("edtValorConvenio", QStringLiteral("12,50"));
    type("edtQtdeEstoque", QStringLiteral("100"));
    w<ui::DateField>("edtVencimentoConvenio")->setDate(orders::kSemVencimento);
    auto* especie = w<QComboBox>("cbEspecie");
    ASSERT_GT(especie->count(), 0);
    especie->setCurrentIndex(0);
    // Measure index 1 is expected to show "Kg" as the stock unit.
    w<QComboBox>("cbMedida")->setCurrentIndex(1);
    EXPECT_EQ(w<QLabel>("lblMedidaEstoque")->text(), QStringLiteral("Kg"));
    click("btnCadastrarConvenio");
    ASSERT_TRUE(ui.dialogs.messages.isEmpty()) << ui.said().toStdString();
    // Only the description and value are set again for the second offer.
    w<QLineEdit>("edtDescricaoConvenio")->setText(QStringLiteral("calcário"));
    type("edtValorConvenio", QStringLiteral("80,00"));
    click("btnCadastrarConvenio");
    auto* ofertas = w<QTableView>("gridConvenios");
    ASSERT_EQ(ofertas->model()->rowCount(), 2);
    EXPECT_EQ(ofertas->model()->index(0, 1).data().toString(), QStringLiteral("SEM VENCIMENTO"));
    // Two clicks on "Valor": the dearest first, the title bold.
    auto* header = ofertas->horizontalHeader();
    // Clicks 5 px inside section 4 ("Valor") at mid height; after the second click the rows run
    // dearest first, so 80,00 calcário precedes 12,50 feijão.
    for (int i = 0; i < 2; ++i)
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(4) + 5, header->height() / 2));
    EXPECT_EQ(ofertas->model()->index(0, 0).data().toString(), QStringLiteral("CALCÁRIO"));
    EXPECT_TRUE(ofertas->model()->headerData(4, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    // After that sort, row 1 is the feijão offer, with its 100 units available.
    ofertas->selectRow(1);
    EXPECT_EQ(w<QLabel>("lblQtdeDisponivel")->text(), QStringLiteral("100,00"));
    shot(QStringLiteral("convenios-cadastrar"));

    // "Solicitar Pedidos": 10 kg at 12,50 with 30,00 paid in cash.
    w<QTabWidget>("pcConvenios")->setCurrentIndex(1);
    auto* produtos = w<QTableView>("gridProdutos");
    // Row 1 here is the feijão product: the 10 typed below price out at 10 × 12,50 = 125,00.
    produtos->selectRow(1);
    EXPECT_EQ(w<QLabel>("lblDisponivelPedido")->text(), QStringLiteral("100,00"));
    EXPECT_TRUE(w<ui::DateField>("edtVencimentoContrato")->isEmpty()) << "no due date: the user types it";
    pickMember(socio);
    // Picking this member raises the warning, which is cleared before the order continues.
    EXPECT_EQ(ui.dialogs.messages, QStringList{QStringLiteral("Aviso! Este sócio esta Inadimplente.")});
    ui.dialogs.messages.clear();
    type("edtQtdePedido", QStringLiteral("10"));
    EXPECT_EQ(w<QLineEdit>("edtValorPedido")->text(), QStringLiteral("125,00"));
    type("edtPagamentoAntecipado", QStringLiteral("30"));
    EXPECT_TRUE(w<QCheckBox>("chkImprimirRecibo")->isChecked());
    // The contract's due date is still blank: refused, nothing printed.
    click("btnSolicitar");
    EXPECT_EQ(ui.dialogs.messages, QStringList{orders::kContractPastDue});
    ui.dialogs.messages.clear();
    w<ui::DateField>("edtVencimentoContrato")->setDate(QDate(2031, 4, 30));
    // Cash balance taken just before the accepted request, as the base for both later checks.
    const Money before = till();
    shot(QStringLiteral("convenios-solicitar"));
    click("btnSolicitar");
    ASSERT_TRUE(ui.dialogs.messages.isEmpty()) << ui.said().toStdString();
    ASSERT_EQ(pdfs.size(), 2) << "the receipt, then the term";
    // Only the 30,00 down payment enters the cash: 3000 cents.
    EXPECT_EQ(till(), before + Money::fromCents(3000));
    const QString recibo = pdf(0, QStringLiteral("pedido-recibo"));
    EXPECT_TRUE(recibo.contains(QStringLiteral("SEMENTE DE FEIJÃO R$30,00"))) << recibo.toStdString();
    // The member's name appears twice in the receipt, once per copy.
    EXPECT_EQ(test::count(recibo, QStringLiteral("ANA PEREIRA")), 2) << "two copies";
    const QString termo = pdf(1, QStringLiteral("pedido-termo"));
    // The term states the debt left after the down payment: 125,00 − 30,00 = 95,00.
    for (const QString& expected :
         {QStringLiteral("TERMO DE CONFISSÃO DE DÍVIDA"), QStringLiteral("Eu, ANA PEREIRA, agricultor, portador da CI.nº: 7654321"),
          QStringLiteral("residente e domiciliado em ESTRADA GERAL, KM 3 LINHA ALTA"),
          QStringLiteral("estabelacido no CNPJ:"),
          QStringLiteral("12.345.678/0001-95 a quantia de 10,00 KG de SEMENTE DE FEIJÃO"),
          QStringLiteral("o valor de R$95,00 até o último dia do vencimento no dia 30 de abril de 2031."),
          QStringLiteral("Agricultor"), QStringLiteral("Testemunhas")})
        EXPECT_TRUE(termo.contains(expected)) << expected.toStdString() << " in " << termo.toStdString();
    EXPECT_EQ(w<MemberPicker>("cbSocioPedido")->currentIndex(), -1) << "the inputs cleared";
    EXPECT_EQ(w<QLineEdit>("edtValorPedido")->text(), QStringLiteral("0,00"));
    // Stock left after the order: 100 − 10 = 90,00.
    EXPECT_EQ(w<QLabel>("lblDisponivelPedido")->text(), QStringLiteral("90,00"));

    // "Controle Pedidos": two payments, the term again, then the rest.
    w<QTabWidget>("pcConvenios")->setCurrentIndex(2);
    ASSERT_GE(selectOrder(QStringLiteral("ANA PEREIRA")), 0);
    EXPECT_EQ(w<QLineEdit>("edtNomeProduto")->text(), QStringLiteral("SEMENTE DE FEIJÃO"));
    // Cleared so that only the two payment receipts are counted.
    pdfs.clear();
    type("edtPagamentoPedido", QStringLiteral("40,00"));
    click("btnRealizarPagamento");
    selectOrder(QStringLiteral("ANA PEREIRA"));
    type("edtPagamentoPedido", QStringLiteral("15,50"));
    click("btnRealizarPagamento");
    ASSERT_TRUE(ui.dialogs.messages.isEmpty()) << ui.said().toStdString();
    EXPECT_EQ(pdfs.size(), 2) << "a receipt for each";
    selectOrder(QStringLiteral("ANA PEREIRA"));
    // Column 4 shows the total paid so far: 30,00 + 40,00 + 15,50 = 85,50.
    EXPECT_EQ(w<QTableWidget>("gridPedidos")->item(selectOrder(QStringLiteral("ANA PEREIRA")), 4)->text(),
              QStringLiteral("R$ 85,50"));
    click("btnReimprimirTermo");
    ASSERT_EQ(pdfs.size(), 3);
    // The reprinted term shows the remaining debt, 125,00 − 85,50 = 39,50, and writes the unit as
    // "Kg" where the first term had "KG".
    const QString again = pdf(2, QStringLiteral("pedido-termo-reimpresso"));
    EXPECT_TRUE(again.contains(QStringLiteral("a quantia de 10,00 Kg de SEMENTE DE FEIJÃO"))) << again.toStdString();
    EXPECT_TRUE(again.contains(QStringLiteral("o valor de R$39,50 até"))) << again.toStdString();
    shot(QStringLiteral("convenios-controle"));
    // One cent over the 39,50 still owed: refused with kOverpayment.
    type("edtPagamentoPedido", QStringLiteral("39,51"));
    click("btnRealizarPagamento");
    EXPECT_EQ(ui.dialogs.messages, QStringList{orders::kOverpayment});
    ui.dialogs.messages.clear();
    type("edtPagamentoPedido", QStringLiteral("39,50"));
    click("btnRealizarPagamento");
    EXPECT_EQ(selectOrder(QStringLiteral("ANA PEREIRA")), -1) << "closed: no longer among the open ones";
    // The cash rose by the whole order, 30,00 + 40,00 + 15,50 + 39,50 = 125,00.
    EXPECT_EQ(till(), before + Money::fromCents(12500));

    // Another order, settled by agreement.
    w<QTabWidget>("pcConvenios")->setCurrentIndex(1);
    // Row 0 of the products grid is calcário here: the agreement below settles one unit for 80,00.
    produtos->selectRow(0);
    pickMember(outro);
    type("edtQtdePedido", QStringLiteral("1"));
    w<ui::DateField>("edtVencimentoContrato")->setDate(QDate::currentDate().addDays(30));
    pdfs.clear();
    click("btnSolicitar");
    ASSERT_TRUE(ui.dialogs.messages.isEmpty()) << ui.said().toStdString();
    // With no down payment there is no receipt, so only the term is captured.
    EXPECT_EQ(pdfs.size(), 1) << "no down payment: the term alone";
    w<QTabWidget>("pcConvenios")->setCurrentIndex(2);
    ASSERT_GE(selectOrder(QStringLiteral("BRUNO SOUZA")), 0);
    click("rbAcordoQuitar");
    EXPECT_TRUE(w("cbContaQuitar")->isEnabled());
    type("edtPagamentoPedido", QStringLiteral("80,00"));
    // Queued answer for the reason prompt the agreement opens; it is the text shown later on
    // double-click.
    ui.dialogs.inputs = {QStringLiteral("TROCA POR SERVIÇO")};
    const Money beforeAgreement = till();
    click("btnRealizarPagamento");
    ASSERT_TRUE(ui.dialogs.messages.isEmpty()) << ui.said().toStdString();
    // Settling by agreement leaves the cash balance unchanged.
    EXPECT_EQ(till(), beforeAgreement);

    click("rbPedidosFechados");
    // In the closed-orders view the term cannot be reprinted.
    EXPECT_FALSE(w("btnReimprimirTermo")->isEnabled());
    auto* grid = w<QTableWidget>("gridPedidos");
    ASSERT_EQ(grid->rowCount(), 2);
    const int bruno = selectOrder(QStringLiteral("BRUNO SOUZA"));
    emit grid->cellDoubleClicked(bruno, 0);
    const int ana = selectOrder(QStringLiteral("ANA PEREIRA"));
    emit grid->cellDoubleClicked(ana, 0);
    // Bruno's order shows the reason typed for the agreement; Ana's order, closed by payments,
    // shows kNoReason.
    EXPECT_EQ(ui.dialogs.messages, (QStringList{QStringLiteral("TROCA POR SERVIÇO"), orders::kNoReason}));
    ui.dialogs.messages.clear();
    shot(QStringLiteral("convenios-fechados"));
    // Deleting a paid order is refused.
    click("btnExcluirPedido");
    EXPECT_EQ(ui.dialogs.messages, QStringList{orders::kOrderHasPayments});
    ui.dialogs.messages.clear();

    // An order deleted on "Controle Pedidos" gives its quantity back to
    // the order page's "Quantidade Disponível:" there and then.
    w<QTabWidget>("pcConvenios")->setCurrentIndex(1);
    // The feijão row is found by name here, because the products grid's order is not assumed at
    // this point.
    const int feijao = produtos->model()->index(0, 0).data().toString() == QStringLiteral("SEMENTE DE FEIJÃO") ? 0 : 1;
    produtos->selectRow(feijao);
    pickMember(outro);
    type("edtQtdePedido", QStringLiteral("5"));
    w<ui::DateField>("edtVencimentoContrato")->setDate(QDate(2031, 6, 30));
    click("btnSolicitar");
    ASSERT_TRUE(ui.dialogs.messages.isEmpty()) << ui.said().toStdString();
    produtos->selectRow(feijao);
    // 90 − 5 = 85,00 available after this order.
    EXPECT_EQ(w<QLabel>("lblDisponivelPedido")->text(), QStringLiteral("85,00"));
    w<QTabWidget>("pcConvenios")->setCurrentIndex(2);
    click("rbPedidosAbertos");
    ASSERT_GE(selectOrder(QStringLiteral("BRUNO SOUZA")), 0);
    click("btnExcluirPedido");
    ASSERT_TRUE(ui.dialogs.messages.isEmpty()) << ui.said().toStdString();
    // The label on the order page goes back to 90,00 without the product being selected again.
    EXPECT_EQ(w<QLabel>("lblDisponivelPedido")->text(), QStringLiteral("90,00"));
}
