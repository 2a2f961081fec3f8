#include "ui/tfprincipal.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaMethod>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>

#include "app/datamodule.h"
#include "app/sessionlog.h"
#include "cashbook/caixa.h"
#include "dues/backgroundrefresh.h"
#include "ui/duestab.h"
#include "ui/fluxogroup.h"
#include "ui/generallisttab.h"
#include "ui/memberchartstab.h"
#include "ui/logviewer.h"
#include "ui/banktabs.h"
#include "ui/cadastros.h"
#include "ui/caixaviews.h"
#include "ui/cardcounts.h"
#include "ui/carddesk.h"
#include "ui/cardlisttab.h"
#include "ui/cardrequestswindow.h"
#include "ui/cardtab.h"
#include "ui/collaboratorswindow.h"
#include "ui/rafflewindows.h"
#include "printing/receiptnumbers.h"
#include "ui/memberform.h"
#include "ui/notaform.h"
#include "ui/offerspage.h"
#include "ui/orderpage.h"
#include "ui/orderscontrol.h"
#include "ui/quitacaopage.h"
#include "ui/reciboform.h"
#include "ui/salariospage.h"
#include "ui/adiantamentospage.h"
#include "ui/recibohistory.h"
#include "ui/removaldialog.h"
#include "ui/removedtab.h"
#include "ui/searchblock.h"
#include "ui/settingstab.h"
#include "ui/statementtools.h"
#include "ui/videosdialog.h"
#include "app/netwatch.h"
#include "db/database.h"
#include "db/dates.h"
#include "ui/look.h"
#include "ui/wheelblock.h"

namespace {

QGroupBox* area(const QString& title, const QString& name, QWidget* parent)
{
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(name);
    return g;
}

QWidget* page(const QString& name, QWidget* parent = nullptr)
{
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    return w;
}

// A page of sub-tabs, each an empty page named for the area it will hold.
QTabWidget* subTabs(const QString& name, std::initializer_list<std::pair<QString, QString>> tabs, QWidget* parent)
{
    auto* t = new QTabWidget(parent);
    t->setObjectName(name);
    for (const auto& [caption, objectName] : tabs)
        t->addTab(page(objectName), caption);
    return t;
}

using qv::ui::kNotYet;

// Whether a page holds anything to read or work with. Sub-tabs that hold
// nothing are disabled on the way, with a tip that says why, so a clerk
// never lands on a blank page wondering what went wrong.
bool hasContent(QWidget* w)
{
    if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
        bool any = false;
        for (int i = 0; i < tabs->count(); ++i) {
            const bool built = hasContent(tabs->widget(i));
            tabs->setTabEnabled(i, built);
            tabs->setTabToolTip(i, built ? QString() : kNotYet);
            any = any || (built && tabs->isTabVisible(i));
        }
        return any;
    }
    bool any = false;
    for (QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<QTabWidget*>(c) || qobject_cast<QGroupBox*>(c) || qobject_cast<QSplitter*>(c)
            || c->metaObject() == &QWidget::staticMetaObject || c->metaObject() == &QFrame::staticMetaObject)
            any = hasContent(c) || any;
        else {
            // A screen of its own (the member form) counts as content, but
            // its own sub-tabs may still be waiting for their areas.
            for (QTabWidget* inner : c->findChildren<QTabWidget*>(Qt::FindDirectChildrenOnly))
                hasContent(inner);
            any = true;
        }
    }
    return any;
}

}  // namespace

TfPrincipal::TfPrincipal(qv::TDM& dm, qv::Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), dm_(dm), dialogs_(dialogs), standingRefresh_(std::make_unique<qv::dues::BackgroundRefresh>())
{
    setObjectName(QStringLiteral("TfPrincipal"));
    setWindowTitle(QStringLiteral("Quorvo"));
    qv::ui::installWheelBlock();

    pc_ = new QTabWidget(this);
    pc_->setObjectName(QStringLiteral("pcPrincipal"));
    // The main row of tabs is how everyone finds their way: larger than
    // the tabs inside the areas.
    QFont tabFont = pc_->tabBar()->font();
    tabFont.setPointSizeF(tabFont.pointSizeF() * 1.15);
    tabFont.setBold(true);
    pc_->tabBar()->setFont(tabFont);
    pc_->tabBar()->setStyleSheet(QStringLiteral(
        "QTabBar::tab { padding: 6px 11px; margin-right: 2px; background: #e9ece9; color: #2b3a2f;"
        " border: 1px solid #c3c8c3; border-bottom: none; border-top-left-radius: 4px;"
        " border-top-right-radius: 4px; }"
        "QTabBar::tab:selected { background: #fafafa; color: #1d5c38; border-top: 3px solid #3d8b4e; }"
        "QTabBar::tab:hover:!selected { background: #f3f5f3; }"));
    pc_->addTab(buildSocios(), QStringLiteral("Sócios"));
    pc_->addTab(buildMensalidades(), QStringLiteral("Mensalidades"));
    pc_->addTab(buildRelatorios(), QStringLiteral("Relatórios"));
    pc_->addTab(buildFluxo(), QStringLiteral("Fluxo de Caixa"));
    pc_->addTab(buildConvenios(), QStringLiteral("Convênios"));
    pc_->addTab(buildConfiguracoes(), QStringLiteral("Configurações"));
    pc_->addTab(buildInformacoes(), QStringLiteral("Informações"));
    pc_->addTab(page(QStringLiteral("tabSair")), QStringLiteral("Sair"));
    setCentralWidget(pc_);
    connect(pc_, &QTabWidget::currentChanged, this, &TfPrincipal::tabSelected);
    // Alt+1 to Alt+7 open the main tabs from anywhere: Ctrl+Tab belongs to
    // the innermost row of tabs, and a clerk at the keyboard needs a way
    // out of it.
    for (int i = Socios; i < Sair; ++i) {
        auto* key = new QShortcut(QKeySequence(Qt::ALT | Qt::Key(Qt::Key_1 + i)), this);
        connect(key, &QShortcut::activated, this, [this, i] {
            if (pc_->isTabEnabled(i))
                pc_->setCurrentIndex(i);
        });
    }

    // Zoom: follows the platform's own scaling by filling the screen.
    auto* zoom = new QPushButton(QStringLiteral("Maximiza/Minimiza"), this);
    zoom->setObjectName(QStringLiteral("btnZoom"));
    connect(zoom, &QPushButton::clicked, this, [this] { isMaximized() ? showNormal() : showMaximized(); });
    statusBar()->addPermanentWidget(zoom);
    statusBar()->setSizeGripEnabled(false);

    // "Não" to the reconnect question, from whatever operation asked it,
    // ends the run; the close then writes nothing.
    connect(&dm_, &qv::TDM::linkGivenUp, this, [this] {
        if (!isVisible())
            return;
        // A dialog open over the window (the till correction) goes first:
        // closing the window alone would leave it on screen, doing nothing.
        QTimer::singleShot(0, this, [this] {
            while (QWidget* modal = QApplication::activeModalWidget()) {
                if (modal == this)
                    break;
                modal->close();
                if (QApplication::activeModalWidget() == modal)
                    break;
            }
            close();
        });
    });

    netWatch_ = new qv::NetWatch(this);
    connect(netWatch_, &qv::NetWatch::wentOffline, this, [this] { dialogs_.message(qv::kInternetDown); });
    netWatch_->start();

    // The offices' common 1366×768 screen takes it nearly whole.
    qv::ui::fitToScreen(this, QSize(1280, 720));
}

TfPrincipal::~TfPrincipal() = default;

QWidget* TfPrincipal::buildSocios()
{
    QWidget* tab = page(QStringLiteral("tabSocios"));
    auto* row = new QHBoxLayout(tab);

    auto* left = new QVBoxLayout;
    QGroupBox* pesquisa = area(QStringLiteral("Pesquisa de Sócios"), QStringLiteral("grpPesquisaSocios"), tab);
    buscaSocios_ = new SearchBlock(dm_, QStringLiteral("qryConsulta"),
                                   SearchBlock::Click | SearchBlock::Enter | SearchBlock::NavigationKeys, pesquisa);
    buscaSocios_->setObjectName(QStringLiteral("buscaSocios"));
    auto* p = new QVBoxLayout(pesquisa);
    p->setContentsMargins(6, 4, 6, 6);
    p->addWidget(buscaSocios_);
    left->addWidget(pesquisa, 1);

    QGroupBox* cadastro = area(QStringLiteral("Cadastro de Sócios"), QStringLiteral("grpCadastroSocios"), tab);
    socio_ = new MemberForm(dm_, dialogs_, cadastro);
    auto* f = new QVBoxLayout(cadastro);
    f->setContentsMargins(2, 2, 2, 2);
    f->addWidget(socio_);

    // The member's standing sits beside the search, over the counter.
    left->addWidget(socio_->standingIndicator());
    auto* counter = new QFrame(tab);
    counter->setObjectName(QStringLiteral("pnlTotalCadastros"));
    counter->setFrameShape(QFrame::StyledPanel);
    auto* c = new QHBoxLayout(counter);
    c->setContentsMargins(6, 4, 10, 4);
    c->addWidget(new QLabel(QStringLiteral("  Nº total de cadastros:"), counter));
    totalCadastros_ = new QLabel(QStringLiteral("0"), counter);
    totalCadastros_->setObjectName(QStringLiteral("lblTotalCadastros"));
    QFont bold = totalCadastros_->font();
    bold.setBold(true);
    totalCadastros_->setFont(bold);
    c->addWidget(totalCadastros_);
    c->addStretch();
    // The verification link of the member under the search's cursor: the
    // window is there, its button is kept out of sight.
    auto* qr = new QPushButton(QStringLiteral("QR"), counter);
    qr->setObjectName(QStringLiteral("btnQR"));
    qr->setVisible(false);
    c->addWidget(qr);
    connect(qr, &QPushButton::clicked, this, [this] { socio_->showCardLink(buscaSocios_->currentId()); });
    left->addWidget(counter);

    connect(buscaSocios_, &SearchBlock::memberChosen, socio_, &MemberForm::editaSocio);
    connect(socio_, &MemberForm::saved, this, [this](int id) {
        try {
            if (dm_.run([&] { SearchBlock::reloadAll(); }))
                buscaSocios_->setCurrentId(id);
        } catch (const qv::db::DbError& e) {
            dialogs_.message(qv::failureMessage(e));
        }
    });

    // The grid follows the member on the screen, however he got there.
    connect(socio_, &MemberForm::shown, buscaSocios_, &SearchBlock::showMember);
    connect(socio_, &MemberForm::removalRequested, this, &TfPrincipal::removeMember);
    connect(socio_, &MemberForm::cardCountsChanged, this, &TfPrincipal::refreshCardCounts);

    auto* leftPane = new QWidget(tab);
    leftPane->setLayout(left);
    left->setContentsMargins(0, 0, 0, 0);
    leftPane->setMinimumWidth(300);
    row->addWidget(qv::ui::searchBeside(leftPane, cadastro, QStringLiteral("splitSocios"), 440, 1280));
    return tab;
}

QWidget* TfPrincipal::buildMensalidades()
{
    QWidget* tab = page(QStringLiteral("tabMensalidades"));
    auto* box = new QVBoxLayout(tab);
    mensalidades_ = new DuesTab(dm_, dialogs_, tab);
    box->addWidget(mensalidades_);
    connect(mensalidades_, &DuesTab::tillChanged, this, &TfPrincipal::refreshCaixaBalance);
    return tab;
}

QWidget* TfPrincipal::buildRelatorios()
{
    QWidget* tab = page(QStringLiteral("tabRelatorios"));
    auto* box = new QVBoxLayout(tab);
    pcRelatorios_ = subTabs(QStringLiteral("pcRelatorios"),
                            {{QStringLiteral("Carteirinha/Ficha de Sócio"), QStringLiteral("tabCarteirinha")},
                             {QStringLiteral("Excluídos"), QStringLiteral("tabExcluidos")},
                             {QStringLiteral("Lista Geral"), QStringLiteral("tabListaGeral")},
                             {QStringLiteral("Gráficos"), QStringLiteral("tabGraficos")},
                             {QStringLiteral("Lista Cartões"), QStringLiteral("tabListaCartoes")},
                             {QStringLiteral("Log do Sistema"), QStringLiteral("tabLog")}},
                            tab);
    // The third member search: the subject of the card and sheet prints.
    QWidget* carteirinha = pcRelatorios_->findChild<QWidget*>(QStringLiteral("tabCarteirinha"));
    auto* cb = new QVBoxLayout(carteirinha);
    cb->setContentsMargins(0, 0, 0, 0);
    carteirinha_ = new CardTab(dm_, carteirinha);
    cb->addWidget(carteirinha_);
    QWidget* removidos = pcRelatorios_->findChild<QWidget*>(QStringLiteral("tabExcluidos"));
    auto* rb = new QVBoxLayout(removidos);
    rb->setContentsMargins(0, 0, 0, 0);
    excluidos_ = new RemovedTab(dm_, removidos);
    rb->addWidget(excluidos_);
    connect(excluidos_, &RemovedTab::restored, this, &TfPrincipal::membersChanged);
    QWidget* lista = pcRelatorios_->findChild<QWidget*>(QStringLiteral("tabListaGeral"));
    auto* lb = new QVBoxLayout(lista);
    lb->setContentsMargins(0, 0, 0, 0);
    lb->addWidget(new GeneralListTab(dm_, lista));
    QWidget* graficos = pcRelatorios_->findChild<QWidget*>(QStringLiteral("tabGraficos"));
    auto* gb = new QVBoxLayout(graficos);
    gb->setContentsMargins(0, 0, 0, 0);
    gb->addWidget(new MemberChartsTab(dm_, graficos));
    QWidget* listaCartoes = pcRelatorios_->findChild<QWidget*>(QStringLiteral("tabListaCartoes"));
    auto* cl = new QVBoxLayout(listaCartoes);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->addWidget(new CardListTab(dm_, listaCartoes));
    tabLog_ = pcRelatorios_->widget(pcRelatorios_->count() - 1);
    // Only the master ever sees the audit log.
    pcRelatorios_->setTabVisible(pcRelatorios_->indexOf(tabLog_), false);
    box->addWidget(pcRelatorios_);
    return tab;
}

QWidget* TfPrincipal::buildFluxo()
{
    QWidget* tab = page(QStringLiteral("tabFluxo"));
    auto* box = new QVBoxLayout(tab);
    QTabWidget* fluxo = subTabs(QStringLiteral("pcFluxo"),
                                {{QStringLiteral("Cadastros"), QStringLiteral("tabCadastros")},
                                 {QStringLiteral("Recibos"), QStringLiteral("tabRecibos")},
                                 {QStringLiteral("Contas a Pagar"), QStringLiteral("tabContasPagar")},
                                 {QStringLiteral("Movimentações"), QStringLiteral("tabMovimentacoes")},
                                 {QStringLiteral("Pagamento de Salários"), QStringLiteral("tabSalarios")},
                                 {QStringLiteral("Adiantamentos"), QStringLiteral("tabAdiantamentos")},
                                 {QStringLiteral("Relatórios e Consultas"), QStringLiteral("tabRelatoriosConsultas")}},
                                tab);
    // Receipts of both kinds and the pending ones sit together, as the
    // settlement works across them.
    QWidget* recibos = fluxo->findChild<QWidget*>(QStringLiteral("tabRecibos"));
    auto* r = new QVBoxLayout(recibos);
    r->addWidget(subTabs(QStringLiteral("pcRecibos"),
                         {{QStringLiteral("Recibos de Saída"), QStringLiteral("tabRecibosSaida")},
                          {QStringLiteral("Recibos de Entrada"), QStringLiteral("tabRecibosEntrada")},
                          {QStringLiteral("Recibos Acumulados"), QStringLiteral("tabRecibosAcumulados")}},
                         recibos));
    // The next receipt numbers, six digits, refreshed whenever the tab is entered.
    auto* counters = new QHBoxLayout;
    reciboSaida_ = new QLabel(recibos);
    reciboSaida_->setObjectName(QStringLiteral("lblReciboSaida"));
    reciboEntrada_ = new QLabel(recibos);
    reciboEntrada_->setObjectName(QStringLiteral("lblReciboEntrada"));
    counters->addWidget(reciboSaida_);
    counters->addSpacing(30);
    counters->addWidget(reciboEntrada_);
    counters->addStretch();
    r->insertLayout(0, counters);
    // The exit and entry receipt screens, each with its counter panel.
    auto receipts = [&](qv::printing::ReceiptSide lado, const char* page, QLabel* panel) {
        QWidget* host = recibos->findChild<QWidget*>(QLatin1String(page));
        auto* form = new ReciboForm(dm_, dialogs_, lado, host);
        (new QVBoxLayout(host))->addWidget(form);
        form->setNumberPanel(panel);
        connect(form, &ReciboForm::countersStale, this, &TfPrincipal::refreshReceiptCounters);
        connect(form, &ReciboForm::tillChanged, this, &TfPrincipal::refreshCaixaBalance);
        return form;
    };
    recibosSaida_ = receipts(qv::printing::ReceiptSide::Saida, "tabRecibosSaida", reciboSaida_);
    recibosEntrada_ = receipts(qv::printing::ReceiptSide::Entrada, "tabRecibosEntrada", reciboEntrada_);
    // Pending exit receipts and their settlement; the exit history shows
    // settled ones when its page is entered.
    QWidget* acumulados = recibos->findChild<QWidget*>(QStringLiteral("tabRecibosAcumulados"));
    auto* quitacao = new QuitacaoPage(dm_, dialogs_, qv::quitacao::Lista::Recibos, acumulados);
    (new QVBoxLayout(acumulados))->addWidget(quitacao);
    connect(quitacao, &QuitacaoPage::settled, this, &TfPrincipal::refreshCaixaBalance);
    // Bills to pay.
    QWidget* notas = fluxo->findChild<QWidget*>(QStringLiteral("tabContasPagar"));
    auto* contas = new ContasPagar(dm_, dialogs_, notas);
    (new QVBoxLayout(notas))->addWidget(contas);
    connect(contas, &ContasPagar::tillChanged, this, &TfPrincipal::refreshCaixaBalance);

    // The registers every cash-book screen picks from, and the bank movements.
    auto* cadastros = fluxo->findChild<QWidget*>(QStringLiteral("tabCadastros"));
    (new QVBoxLayout(cadastros))->addWidget(new CadastrosPage(dm_, cadastros));
    auto* movimentacoes = fluxo->findChild<QWidget*>(QStringLiteral("tabMovimentacoes"));
    auto* movimentos = new MovementsPage(dm_, movimentacoes);
    (new QVBoxLayout(movimentacoes))->addWidget(movimentos);
    connect(movimentos, &MovementsPage::tillChanged, this, &TfPrincipal::refreshCaixaBalance);

    // Payroll and salaries. Dates and competence left blank take today's
    // whenever the cash-book tabs are switched.
    QWidget* salarios = fluxo->findChild<QWidget*>(QStringLiteral("tabSalarios"));
    auto* folha = new SalariosPage(dm_, salarios);
    (new QVBoxLayout(salarios))->addWidget(folha);
    connect(folha, &SalariosPage::tillChanged, this, &TfPrincipal::refreshCaixaBalance);
    connect(fluxo, &QTabWidget::currentChanged, folha, &SalariosPage::tabsSwitched);
    // Advances and their settlements: receipts of both kinds.
    QWidget* adiantamentos = fluxo->findChild<QWidget*>(QStringLiteral("tabAdiantamentos"));
    auto* adiant = new AdiantamentosPage(dm_, adiantamentos);
    (new QVBoxLayout(adiantamentos))->addWidget(adiant);
    connect(adiant, &AdiantamentosPage::tillChanged, this, &TfPrincipal::refreshCaixaBalance);
    connect(adiant, &AdiantamentosPage::countersStale, this, &TfPrincipal::refreshReceiptCounters);
    connect(fluxo, &QTabWidget::currentChanged, adiant, &AdiantamentosPage::tabsSwitched);

    // The till's daily history, editable in place, on the reports page.
    QWidget* consultas = fluxo->findChild<QWidget*>(QStringLiteral("tabRelatoriosConsultas"));
    auto* c = new QVBoxLayout(consultas);
    c->addWidget(new StatementTools(dm_, consultas));
    caixaHistory_ = new CaixaHistory(dm_, consultas);
    c->addWidget(caixaHistory_, 1);
    connect(caixaHistory_, &CaixaHistory::dayChosen, this, [this](const QDate& d) { caixaDay_ = d; });
    connect(caixaHistory_, &CaixaHistory::balanceShown, this, &TfPrincipal::setCaixaBalance);
    // The cash flow beside the till's history: it stores a period's
    // balance, and that row is the one a manual correction then writes.
    auto* fluxoCaixa = new FluxoGroup(dm_, consultas);
    auto* fluxoRow = new QHBoxLayout;
    c->removeWidget(caixaHistory_);
    fluxoRow->addWidget(fluxoCaixa, 0, Qt::AlignTop);
    fluxoRow->addWidget(caixaHistory_, 1);
    c->addLayout(fluxoRow, 1);
    connect(fluxoCaixa, &FluxoGroup::balanceStored, this, [this](const QDate& d) {
        caixaDay_ = d;
        caixaHistory_->model()->reload();
        refreshCaixaBalance();
    });
    box->addWidget(fluxo, 1);

    pnlSaldo_ = new QFrame(tab);
    pnlSaldo_->setObjectName(QStringLiteral("pnlSaldoCaixa"));
    static_cast<QFrame*>(pnlSaldo_)->setFrameShape(QFrame::StyledPanel);
    auto* foot = new QHBoxLayout(pnlSaldo_);
    foot->setContentsMargins(10, 4, 10, 4);
    foot->addStretch();
    foot->addWidget(new QLabel(QStringLiteral("Saldo do Caixa:"), pnlSaldo_));
    saldoCaixa_ = new QLabel(qv::Money().toScreen(), pnlSaldo_);
    saldoCaixa_->setObjectName(QStringLiteral("lblSaldoCaixa"));
    QFont f = saldoCaixa_->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    saldoCaixa_->setFont(f);
    saldoCaixa_->setMinimumWidth(120);
    saldoCaixa_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    foot->addWidget(saldoCaixa_);
    box->addWidget(pnlSaldo_);
    // A double click corrects the balance by hand: today's row, or the row
    // last chosen in the history.
    auto* watcher = new DoubleClickWatcher(pnlSaldo_);
    connect(watcher, &DoubleClickWatcher::doubleClicked, this, [this] {
        if (!qv::allowed(dm_.session, qv::Area::CashBook))
            return;
        TfVCaixa dlg(dm_, this);
        dlg.setDay(caixaDay_.isValid() ? caixaDay_ : QDate::currentDate());
        // A day chosen in the history serves that one correction; the
        // panel goes back to today's balance.
        connect(&dlg, &TfVCaixa::saved, this, [this] {
            caixaDay_ = QDate();
            refreshCaixaBalance();
            caixaHistory_->model()->reload();
        });
        dlg.exec();
    });
    return tab;
}

QWidget* TfPrincipal::buildConvenios()
{
    QWidget* tab = page(QStringLiteral("tabConvenios"));
    auto* box = new QVBoxLayout(tab);
    // One page, "Controle Convênios", holds the offers and orders.
    QTabWidget* pagina =
        subTabs(QStringLiteral("pcConveniosPagina"), {{QStringLiteral("Controle Convênios"), QStringLiteral("tabControleConvenios")}}, tab);
    QWidget* controleConvenios = pagina->findChild<QWidget*>(QStringLiteral("tabControleConvenios"));
    auto* cc = new QVBoxLayout(controleConvenios);
    QTabWidget* convenios = subTabs(QStringLiteral("pcConvenios"),
                                    {{QStringLiteral("Cadastrar Convênios"), QStringLiteral("tabCadastrarConvenios")},
                                     {QStringLiteral("Solicitar Pedidos"), QStringLiteral("tabSolicitarPedidos")},
                                     {QStringLiteral("Controle Pedidos"), QStringLiteral("tabControlePedidos")}},
                                    controleConvenios);
    cc->addWidget(convenios);
    box->addWidget(pagina);
    // One list of offers behind the register's grid and the order's.
    auto* offers = new OffersModel(dm_, tab);
    auto host = [convenios](const char* name) {
        QWidget* w = convenios->findChild<QWidget*>(QLatin1String(name));
        auto* l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        return w;
    };
    QWidget* cadastrar = host("tabCadastrarConvenios");
    auto* offersPage = new OffersPage(dm_, offers, cadastrar);
    cadastrar->layout()->addWidget(offersPage);
    QWidget* solicitar = host("tabSolicitarPedidos");
    auto* orderPage = new OrderPage(dm_, offers, *buscaSocios_, solicitar);
    solicitar->layout()->addWidget(orderPage);
    QWidget* controle = host("tabControlePedidos");
    auto* control = new OrdersControlPage(dm_, controle);
    controle->layout()->addWidget(control);

    connect(orderPage, &OrderPage::ordered, this, [offersPage, control] {
        control->reload();
        offersPage->refreshInfo();
    });
    connect(control, &OrdersControlPage::changed, offersPage, &OffersPage::refreshInfo);
    connect(control, &OrdersControlPage::changed, orderPage, &OrderPage::showAvailability);
    connect(orderPage, &OrderPage::tillChanged, this, &TfPrincipal::refreshCaixaBalance);
    connect(orderPage, &OrderPage::countersStale, this, &TfPrincipal::refreshReceiptCounters);
    connect(control, &OrdersControlPage::tillChanged, this, &TfPrincipal::refreshCaixaBalance);
    connect(control, &OrdersControlPage::countersStale, this, &TfPrincipal::refreshReceiptCounters);
    connect(this, &TfPrincipal::firstShown, this, [orderPage, control] {
        orderPage->reset();
        control->reset();
    });
    connect(this, &TfPrincipal::tabEntered, this, [offersPage, control](int index) {
        if (index != Convenios)
            return;
        offersPage->enter();
        control->reload();
    });
    return tab;
}

QWidget* TfPrincipal::buildConfiguracoes()
{
    QWidget* tab = page(QStringLiteral("tabConfiguracoes"));
    auto* box = new QVBoxLayout(tab);
    box->setContentsMargins(0, 0, 0, 0);
    auto* settings = new SettingsTab(dm_, dialogs_, tab);
    box->addWidget(settings);
    connect(this, &TfPrincipal::tabEntered, settings, [settings](int index) {
        if (index == Configuracoes)
            settings->fill();
    });
    connect(settings, &SettingsTab::valuesSaved, this, [this] {
        refreshReceiptCounters();
        mensalidades_->reset();
    });
    return tab;
}

QWidget* TfPrincipal::buildInformacoes()
{
    QWidget* tab = page(QStringLiteral("tabInformacoes"));
    auto* row = new QHBoxLayout(tab);

    auto* notes = area(QString(), QStringLiteral("grpAtualizacoes"), tab);
    auto* n = new QVBoxLayout(notes);
    auto* head = new QLabel(QStringLiteral("Atualizações ") + qv::dates::dottedVersion(qv::kClientVersion)
                                + QStringLiteral(":"),
                            notes);
    QFont f = head->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    head->setFont(f);
    n->addWidget(head);
    n->addWidget(new QLabel(QStringLiteral("- Ajuste Gerais"), notes));
    n->addWidget(new QLabel(QStringLiteral("- Correções"), notes));
    n->addSpacing(16);
    auto* videos = new QPushButton(QStringLiteral("Vídeo Tutoriais"), notes);
    videos->setObjectName(QStringLiteral("btnVideoTutoriais"));
    videos->setMinimumHeight(32);
    connect(videos, &QPushButton::clicked, this, &TfPrincipal::videoTutorialsRequested);
    // Enabled once the lessons are taken up by whoever shows them.
    btnVideos_ = videos;
    qv::ui::markBuilt(videos, false);
    connect(this, &TfPrincipal::videoTutorialsRequested, this, [this] {
        VideosDialog dlg(dm_, dialogs_, this);
        dlg.exec();
    });
    auto* b = new QHBoxLayout;
    b->addWidget(videos);
    b->addStretch();
    n->addLayout(b);
    n->addStretch();
    row->addWidget(notes, 1);

    cardCounts_ = new CardCountsBox(dm_, tab);
    row->addWidget(cardCounts_, 1);
    // A member removed or restored takes his card out of the counts or back.
    connect(this, &TfPrincipal::memberStatusChanged, this, &TfPrincipal::refreshCardCounts);
    // "Relação detalhada" under the members' counts, "Cadastrar Colaborador"
    // under the collaborators'.
    auto* relacao = new QPushButton(QStringLiteral("Relação detalhada"), cardCounts_);
    relacao->setObjectName(QStringLiteral("btnRelacaoDetalhada"));
    connect(relacao, &QPushButton::clicked, this, &TfPrincipal::openCardRequests);
    cardCounts_->memberBox()->addWidget(relacao, 0, Qt::AlignLeft);
    auto* colaborador = new QPushButton(QStringLiteral("Cadastrar Colaborador"), cardCounts_);
    colaborador->setObjectName(QStringLiteral("btnCadastrarColaborador"));
    connect(colaborador, &QPushButton::clicked, this, &TfPrincipal::openCollaborators);
    cardCounts_->collaboratorBox()->addWidget(colaborador, 0, Qt::AlignLeft);
    return tab;
}

void TfPrincipal::openCollaborators()
{
    CollaboratorsWindow w(dm_, dialogs_, this);
    connect(&w, &CollaboratorsWindow::collaboratorsChanged, this, &TfPrincipal::collaboratorsChanged);
    connect(&w, &CollaboratorsWindow::collaboratorsChanged, this, &TfPrincipal::refreshCardCounts);
    // The collaborator's card goes through the same desk as a member's: its
    // dialogs, its state on the window's button, the counts after it.
    auto* desk = new CardDesk(dm_, dialogs_, &w);
    connect(desk, &CardDesk::countsChanged, this, &TfPrincipal::refreshCardCounts);
    connect(&w, &CollaboratorsWindow::cardRequested, desk, [desk, &w](int id) {
        desk->request({qv::cards::Holder::Collaborator, id}, w.cardButton());
    });
    connect(&w, &CollaboratorsWindow::collaboratorSelected, desk, [desk, &w](int id) {
        desk->showState(qv::cards::Holder::Collaborator, id, w.cardButton());
    });
    connect(&w, &CollaboratorsWindow::raffleRequested, this,
            [this, &w](int id) { qv::ui::StaffRaffleDialog::open(dm_, id, &w); });
    w.reload();
    w.exec();
}

void TfPrincipal::openCardRequests()
{
    CardRequestsWindow w(dm_, this);
    w.exec();
}

void TfPrincipal::refreshReceiptCounters()
{
    try {
        dm_.run([&] {
            const auto c = qv::printing::readReceiptCounters(dm_.db(), dm_.session.codStr);
            reciboSaida_->setText(QStringLiteral("Recibo de Saída Nº: ") + c.saidaText());
            reciboEntrada_->setText(QStringLiteral("Recibo de Entrada Nº: ") + c.entradaText());
        });
    } catch (const qv::db::DbError& e) {
        dialogs_.message(qv::failureMessage(e));
    }
}

void TfPrincipal::refreshCaixaBalance()
{
    try {
        qv::Money balance;
        if (dm_.run([&] { balance = qv::caixa::currentBalance(dm_.db(), dm_.session.codStr); }))
            setCaixaBalance(balance);
    } catch (const qv::db::DbError& e) {
        dialogs_.message(qv::failureMessage(e));
    }
}

void TfPrincipal::setCaixaBalance(qv::Money balance)
{
    saldoCaixa_->setText(balance.toScreen());
}

void TfPrincipal::refreshMemberCount()
{
    const QVariant n = qv::db::scalar(dm_.db(), QStringLiteral("SELECT COUNT(*) FROM DADOS WHERE cod = ? AND status = 'A'"),
                                      {dm_.session.codStr});
    totalCadastros_->setText(QString::number(n.toLongLong()));
}

void TfPrincipal::refreshCardCounts()
{
    try {
        dm_.run([&] { cardCounts_->refresh(); });
    } catch (const qv::db::DbError& e) {
        dialogs_.message(qv::failureMessage(e));
    }
}

void TfPrincipal::removeMember(int id, const QString& nome)
{
    RemovalDialog dlg(dm_, id, nome, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    membersChanged();
    socio_->novoCadastro();
}

void TfPrincipal::membersChanged()
{
    emit memberStatusChanged();
    try {
        dm_.run([&] {
            SearchBlock::reloadAll();
            refreshMemberCount();
        });
    } catch (const qv::db::DbError& e) {
        dialogs_.message(qv::failureMessage(e));
    }
    if (excluidos_->isVisible())
        excluidos_->reload();
}

void TfPrincipal::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!inicio_) {
        inicio_ = true;
        firstShow();
    }
}

void TfPrincipal::firstShow()
{
    const qv::Session& s = dm_.session;
    setWindowTitle(QStringLiteral("Quorvo - LAVRANA V.") + qv::dates::dottedVersion(s.ver)
                   + QStringLiteral(" - (Usuário: ") + s.nomeUsr + QStringLiteral(")"));
    try {
        // One token for the login record, kept if the link drops midway.
        const qv::WriteToken loginRecord;
        const bool ok = dm_.run([&] {
            refreshMemberCount();
            qv::recordLogin(dm_.db(), s, loginRecord);
        });
        if (!ok)
            return;  // given up: the window closes
        refreshCaixaBalance();
    } catch (const qv::db::DbError& e) {
        dialogs_.message(qv::failureMessage(e));
    }
    refreshCardCounts();
    try {
        // A user kept out of the members' area never gets its list.
        if (qv::allowed(s, qv::Area::Members)) {
            dm_.run([&] {
                socio_->prepare();
                buscaSocios_->reload();
            });
        }
    } catch (const qv::db::DbError& e) {
        dialogs_.message(qv::failureMessage(e));
    }
    // The tab on show was never "selected": a restricted user still must
    // not work in it.
    const int current = pc_->currentIndex();
    if ((current == Socios && s.p1) || (current == Mensalidades && s.p2) || (current == Fluxo && s.p3)
        || (current == Convenios && s.p5)) {
        if (current == Fluxo)
            pnlSaldo_->hide();
        pc_->widget(current)->setEnabled(false);
    }
    // The audit log is built only for the master: nobody else's session
    // ever reads it.
    if (s.master && !logViewer_) {
        logViewer_ = new LogViewer(dm_, tabLog_);
        auto* box = tabLog_->layout() ? tabLog_->layout() : new QVBoxLayout(tabLog_);
        box->addWidget(logViewer_);
        logViewer_->selectFilter(QStringLiteral("Sócios"));
    }
    startStandingRefresh();
    emit firstShown();
    markUnbuilt();
}

void TfPrincipal::markUnbuilt()
{
    for (int i = 0; i < pc_->count(); ++i) {
        if (i == Sair)
            continue;
        const bool built = hasContent(pc_->widget(i));
        pc_->setTabEnabled(i, built);
        pc_->setTabToolTip(i, built ? QString() : kNotYet);
    }
}

void TfPrincipal::connectNotify(const QMetaMethod& signal)
{
    QMainWindow::connectNotify(signal);
    if (signal == QMetaMethod::fromSignal(&TfPrincipal::videoTutorialsRequested))
        qv::ui::markBuilt(btnVideos_, true);
}

void TfPrincipal::startStandingRefresh()
{
    // The same server the login settled on, on a connection of its own.
    const QSqlDatabase main = dm_.db();
    qv::db::ConnParams p = dm_.install().connParams();
    p.host = main.hostName();
    p.port = main.port();
    p.database = main.databaseName();
    // Any node of the installation's cluster stands in for the one the
    // login is on; another server (a union's own) has none.
    const auto& nodes = dm_.install().dbHosts;
    p.others = nodes.contains(qv::db::Endpoint{p.host, p.port}) ? nodes : QVector<qv::db::Endpoint>();
    standingRefresh_->start(p, dm_.session.codStr, dm_.config.value(QStringLiteral("meses")).toInt());
}

void TfPrincipal::closeTab(int index)
{
    dialogs_.message(qv::kNoTabPermission);
    pc_->widget(index)->setEnabled(false);
}

void TfPrincipal::tabSelected(int index)
{
    if (closing_)
        return;
    emit balanceRefreshRequested();
    refreshCaixaBalance();
    const qv::Session& s = dm_.session;
    switch (index) {
    case Socios:
        if (s.p1)
            return closeTab(index);
        if (socio_->idSocio() != 0)
            socio_->editaSocio(socio_->idSocio());
        try {
            dm_.run([&] { buscaSocios_->reload(); });
        } catch (const qv::db::DbError& e) {
            dialogs_.message(qv::failureMessage(e));
        }
        break;
    case Mensalidades:
        if (s.p2)
            return closeTab(index);
        mensalidades_->enter();
        break;
    case Relatorios:
        pcRelatorios_->setTabVisible(pcRelatorios_->indexOf(tabLog_), s.master);
        carteirinha_->enter(*buscaSocios_);
        break;
    case Fluxo:
        if (s.p3) {
            pnlSaldo_->hide();
            return closeTab(index);
        }
        refreshReceiptCounters();
        caixaHistory_->model()->reload();
        // The days an operator corrects are the recent ones.
        caixaHistory_->view()->scrollToBottom();
        break;
    case Convenios:
        // The flag is named after this area; a restriction that only hid
        // the logo would leave the area open to the user it names.
        if (s.p5)
            return closeTab(index);
        // The order page picks members from the members' list, which a
        // user kept out of the members' area never had read.
        if (!qv::allowed(s, qv::Area::Members)) {
            try {
                dm_.run([&] { buscaSocios_->reload(); });
            } catch (const qv::db::DbError& e) {
                dialogs_.message(qv::failureMessage(e));
            }
        }
        break;
    case Sair:
        close();
        return;
    default:
        break;
    }
    emit tabEntered(index);
}

void TfPrincipal::closeEvent(QCloseEvent* event)
{
    // Through the handler like every operation: a link lost to the
    // server's idle time-out is re-opened and the exit still recorded; a
    // run whose link was given up writes nothing.
    if (!closing_ && inicio_ && dm_.session.loggedIn() && !dm_.connectionGivenUp()) {
        closing_ = true;
        const qv::WriteToken logout;
        try {
            dm_.run([&] { qv::recordLogout(dm_.db(), dm_.session, logout); });
        } catch (const qv::db::DbError& e) {
            dialogs_.message(qv::failureMessage(e));
        }
    }
    closing_ = true;
    event->accept();
}
