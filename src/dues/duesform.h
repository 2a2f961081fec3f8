#pragma once
// What the dues tab reads and keeps besides the ledger: the union's bank
// accounts for transfer payments, the deleted dues receipts, the stored
// standing of the member on screen and the "Atualizar o saldo do Caixa"
// choice, which the union keeps in its settings.

#include <QDateTime>
#include <QString>
#include <QVector>
#include <optional>

namespace qv {
class TDM;
}

namespace qv::dues {

struct Account {
    int id = 0;
    QString conta;
    QString banco;
};
// The reads below give nothing to a session without the dues area.

// The union's active accounts (qryConta), by account number.
QVector<Account> activeAccounts(TDM& dm);

struct DeletedReceipt {
    QString nome;
    int recibo = 0;
    QDateTime data;
    QString motivo;
};
// Deleted dues receipts of the union (qryHistoricoDeleteMensa): every
// member's, or one member's when `idSocio` is given; the latest first.
QVector<DeletedReceipt> deletedReceipts(TDM& dm, std::optional<int> idSocio);

// DADOS.inadimplente as stored (1 in good standing, 0 in arrears);
// nullopt for a member of another union or none.
std::optional<int> storedStanding(TDM& dm, int idSocio);

// Stores the choice in the union's settings and in the copy the session
// holds, so the tab shows it again at the next entry. A session without the
// dues area is refused with the message and nothing is stored.
std::optional<QString> setAtualizaSaldoCaixa(TDM& dm, bool on);

}  // namespace qv::dues
