#pragma once
// The main window: every area of the system on one row of tabs, the gates
// of the restriction flags, and the session's entry and exit records.

#include <QDate>
#include <QMainWindow>
#include <memory>

#include "db/money.h"

class QCloseEvent;
class QLabel;
class QTabWidget;
class QWidget;

namespace qv::dues {
class BackgroundRefresh;
}

namespace qv {
class Dialogs;
class NetWatch;
class TDM;
}

class LogViewer;
class CaixaHistory;
class DuesTab;
class ReciboForm;
class MemberForm;
class CardTab;
class CardCountsBox;
class RemovedTab;
class SearchBlock;

class TfPrincipal : public QMainWindow {
    Q_OBJECT
public:
    // Main tab positions, in their visible order.
    enum Tab { Socios, Mensalidades, Relatorios, Fluxo, Convenios, Configuracoes, Informacoes, Sair };

    // Creation effects only; nothing reads the session yet.
    TfPrincipal(qv::TDM& dm, qv::Dialogs& dialogs, QWidget* parent = nullptr);
    // Waits for the background standing refresh to end.
    ~TfPrincipal() override;

    // The till balance panel at the foot of the cash-book tab.
    void setCaixaBalance(qv::Money balance);
    // Re-reads today's till row and shows it in the balance panel.
    void refreshCaixaBalance();
    // The exit and entry receipt counters of the cash-book tab.
    void refreshReceiptCounters();
    // The count beside "  Nº total de cadastros:", re-read from the server.
    void refreshMemberCount();
    // AtualizaInfoCartao: the card counts of "Informações", read again.
    void refreshCardCounts();

signals:
    // Every selection of a main tab, before its gate runs: the till balance
    // shown on the cash-book tab is refreshed here.
    void balanceRefreshRequested();
    // A main tab was selected and passed its gate.
    void tabEntered(int tab);
    // "Vídeo Tutoriais" on the information tab.
    void videoTutorialsRequested();
    // Once, at the first show after the login.
    void firstShown();
    // A member was removed or restored: whatever counts the union's active
    // members (the card counts of the information tab) counts again.
    void memberStatusChanged();
    // A collaborator was deleted: the collaborators' card counts count again.
    void collaboratorsChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void connectNotify(const QMetaMethod& signal) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildSocios();
    QWidget* buildMensalidades();
    QWidget* buildRelatorios();
    QWidget* buildFluxo();
    QWidget* buildConvenios();
    QWidget* buildConfiguracoes();
    QWidget* buildInformacoes();

    void firstShow();
    void startStandingRefresh();
    void tabSelected(int index);
    // Shows the refusal and switches the tab's contents off for the rest
    // of the run.
    void closeTab(int index);
    // Tabs and buttons of areas not built yet: disabled, with a tip.
    void markUnbuilt();
    // "Excluir Cadastro": the removal dialog, then the lists without him.
    void removeMember(int id, const QString& nome);
    // After a removal or a restore: the member lists and counts again.
    void membersChanged();
    // "Cadastrar Colaborador" and "Relação detalhada" of the information tab.
    void openCollaborators();
    void openCardRequests();

    qv::TDM& dm_;
    qv::Dialogs& dialogs_;
    bool inicio_ = false;
    bool closing_ = false;

    QTabWidget* pc_ = nullptr;
    QTabWidget* pcRelatorios_ = nullptr;
    QWidget* tabLog_ = nullptr;
    LogViewer* logViewer_ = nullptr;
    CaixaHistory* caixaHistory_ = nullptr;
    QDate caixaDay_;
    QLabel* reciboSaida_ = nullptr;
    QLabel* reciboEntrada_ = nullptr;
    ReciboForm* recibosSaida_ = nullptr;
    ReciboForm* recibosEntrada_ = nullptr;
    qv::NetWatch* netWatch_ = nullptr;
    std::unique_ptr<qv::dues::BackgroundRefresh> standingRefresh_;
    QLabel* totalCadastros_ = nullptr;
    SearchBlock* buscaSocios_ = nullptr;
    CardTab* carteirinha_ = nullptr;
    CardCountsBox* cardCounts_ = nullptr;
    RemovedTab* excluidos_ = nullptr;
    MemberForm* socio_ = nullptr;
    DuesTab* mensalidades_ = nullptr;
    QWidget* pnlSaldo_ = nullptr;
    QLabel* saldoCaixa_ = nullptr;
    QWidget* btnVideos_ = nullptr;
};
