#pragma once
// What a printed receipt shows, gathered before anything is laid out: the
// union's heading and the values of one dues or cash receipt. The text and
// page forms both read these plain values; neither touches the database.

#include <QByteArray>
#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include "db/money.h"
#include "printing/unionheader.h"

namespace qv::printing {

enum class PrintForm { Page, Text };
inline PrintForm printForm(const UnionHeader& h) { return h.impressora == 1 ? PrintForm::Text : PrintForm::Page; }

// One payment of dues under one receipt number.
struct DuesReceipt {
    int recibo = 0;
    qint64 idSocio = 0;
    QString nome;
    QString cpf;
    QString matricula;
    QString endereco;
    QString localidade;
    Money total;
    QDate data;                // payment date
    QString referenciaLonga;   // page form: "Janeiro Fevereiro de 2024"
    QString referenciaCurta;   // text form: "De 01 ate 02/2024"
    qint64 idUltimaMensalidade = 0;
    int vias = 1;              // copies chosen: 1 to 3
    QString usuario;           // session nomeUsr
    QDateTime agora;           // moment printed in the text form's authentication
    Money mensalidade;         // his monthly value now: the page form's Pix charge (with the union's Pix set)
};

}  // namespace qv::printing
namespace qv::dues {
struct ReceiptData;
}
namespace qv::printing {

// A dues payment's receipt as registerPayment handed it back.
DuesReceipt duesReceiptOf(const dues::ReceiptData& data, const QString& usuario, const QDateTime& agora);

// Id of the member's live dues row latest in year and month, 0 for none.
qint64 lastDuesRowId(QSqlDatabase db, const QString& codStr, qint64 idSocio);

struct CashItem {
    QString descricao;
    QString adicional;
    Money valor;
};

enum class CashTemplate { Saida, Entrada };  // rpSaida, rpEntrada

// One entry or exit receipt of the cash book (also advances and order
// payments), as its caller hands it over for printing.
struct CashReceipt {
    QString numero;            // as shown to the user, without leading zeros
    QChar tipo = QLatin1Char('S');  // 'S', 'E', 'C' or a reprint's own 'F'
    CashTemplate modelo = CashTemplate::Saida;
    qint64 idPessoa = 0;
    QString nome;
    QDate data;
    Money total;
    qint64 idRecibo = 0;       // Recibos.id
    bool duasVias = false;     // the caller's two-copies flag (text form)
    // The "Duas Vias" boxes of the exit and entry receipt forms: the page
    // form's second copy follows these, not the caller's flag.
    bool duasViasSaida = false;
    bool duasViasEntrada = false;
    QList<CashItem> itens;
    QString usuario;
    QDateTime agora;
};

// The items as the receipts print them (unit value of each item); for an
// order payment ('C') only its one line, with the offer's description.
QList<CashItem> loadCashItems(QSqlDatabase db, const QString& codStr, QChar tipo, qint64 idRecibo);

// Whether the page form prints the second block.
bool pageSecondCopy(const CashReceipt& r);

// The union's static Pix charge for a member (see dues/pix.h); empty when
// the union has no Pix key.
QString pixPayload(const UnionHeader& h, const QString& matricula, Money amount);
// The payload as printed under its QR symbol, in lines of `width` characters.
QString pixLines(const QString& payload, int width = 40);

// Amounts as the receipts write "0.00": decimal comma, no grouping.
QString valorTexto(Money m);
// 'dd "de" mmmm "de" yyyy': 05 de janeiro de 2017.
QString dataPorExtenso(const QDate& d);

}  // namespace qv::printing
