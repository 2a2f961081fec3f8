#pragma once
// Bills to pay ("Contas a Pagar"): a purchase document of a company, its
// items booked to exit accounts, and how it was paid. The header row is
// written with the first item and goes with the last one; "Cadastrar
// Nota" completes it. Each of these steps is one transaction.

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include "cashbook/operation.h"
#include "db/money.h"

namespace qv {
class TDM;
struct Session;
}  // namespace qv

namespace qv::notas {

using cashbook::Outcome;
using cashbook::Refused;

inline const QString kEmpresaInvalida = QStringLiteral("A empresa escolhida esta em branco ou é inválida!");
inline const QString kNotaInexistente =
    QStringLiteral("Esta nota não existe mais. Atualize a tela e tente novamente.");
// Notas.nDoc and Notas.Obs.
inline constexpr int kDocMax = 20;
inline constexpr int kObsMax = 150;

// "Tipo da Nota", stored as its position.
enum class TipoNota { NotaFiscal = 0, CupomFiscal = 1, DocBancario = 2 };
QString tipoNotaTexto(TipoNota t);  // "Nota Fiscal", "Cupom Fiscal", "Doc Bancário"

// "Tipo do Pagamento" of a bill (Notas.pagamento).
enum class Forma : char { Dinheiro = 'D', Pix = 'P', Cheque = 'C', Transferencia = 'T', Acumula = 'A' };
bool formaUsaConta(Forma f);   // Pix, cheque, deposit
bool formaUsaCheque(Forma f);  // cheque

// One stored item of a bill (ProdutosN) with its account's name.
struct ItemNota {
    qint64 id = 0;
    int quantidade = 1;
    Money valor;  // unit value
    int idRubrica = 0;
    QString descricao;
    Money total() const { return valor * quantidade; }
};

struct NovoItem {
    int idRubrica = 0;
    int quantidade = 1;
    Money valor;  // unit value
};

// "Incluir": checks the item as receipts do, then in one transaction
// writes the header when `idNota` is 0 and the item. `id` is the bill's id
// (the new header's on a first item). A header already saved or deleted
// is refused (kNotaInexistente).
Outcome incluirItem(TDM& dm, qint64 idNota, const NovoItem& item);
// "Excluir item selecionado": removes the item and, with the last one,
// the header, in one transaction. `id` is the bill's id, 0 once the header
// is gone.
Outcome excluirItem(TDM& dm, qint64 idNota, qint64 idItem);

// The items of a bill being written or saved, in the order they were added.
QVector<ItemNota> itens(QSqlDatabase db, const Session& s, qint64 idNota);
Money total(const QVector<ItemNota>& itens);

struct NotaInput {
    qint64 idNota = 0;
    int idEmpresa = 0;
    QDate data;
    TipoNota tipo = TipoNota::NotaFiscal;
    Forma forma = Forma::Dinheiro;
    int idConta = 0;
    QString cheque;  // digits
    QString nDoc;
    QString obs;
};

// "Cadastrar Nota": the checks in the screen's order, then one
// transaction: the cheque, the bill with the total of its stored items,
// the till lowered for cash from the bill's date, the audit entry. A bill
// saved already (a second click, another workstation) is refused.
Outcome salvar(TDM& dm, const NotaInput& in);

// "Excluir selecionado" of the history: asks, then one transaction acting
// only on a live saved bill: its status, the till (its value back for
// cash; a split's cash part as settlement deletions give it back) and the
// audit entry. `aviso` tells what the clerk must correct by hand.
struct Exclusao {
    Outcome outcome;
    QString aviso;
};
Exclusao excluir(TDM& dm, qint64 idNota);

}  // namespace qv::notas
