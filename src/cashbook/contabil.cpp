/*
 * Serves two tasks for the accountant. The first builds a seven-character code from the union's
 * name, its four-character codStr and two letters kept in the installation's settings file. The
 * second rebuilds the accounting journal in Fluxo1 for a period. readRows turns the union's exit
 * notes and exit receipts into one row per document and account. Diario numbers those rows into
 * entries and adds each entry's paying side on the till or a bank account. writeLines then inserts
 * the lines after the union's old ones are deleted, all inside one cashbook::write.
 */
#include "cashbook/contabil.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QVector>

#include "app/datamodule.h"
#include "app/session.h"
#include "cashbook/extrato.h"
#include "cashbook/historico.h"
#include "db/database.h"
#include "db/dates.h"
#include "db/money.h"
#include "db/settings.h"

namespace qv::contabil {

// ---- The accountant's code --------------------------------------------------

CodeLetters CodeLetters::read()
{
    return read(InstallationSettings::path());
}

// An unreadable or absent file gives empty letters, which valid() then rejects.
CodeLetters CodeLetters::read(const QString& file)
{
    CodeLetters c;
    if (!QFileInfo(file).isReadable())
        return c;
    const QSettings s(file, QSettings::IniFormat);
    c.lower = s.value(QStringLiteral("accounting/codeLowerLetter")).toString();
    c.upper = s.value(QStringLiteral("accounting/codeUpperLetter")).toString();
    return c;
}

bool CodeLetters::save(const QString& file) const
{
    QSettings s(file, QSettings::IniFormat);
    s.setValue(QStringLiteral("accounting/codeLowerLetter"), lower);
    s.setValue(QStringLiteral("accounting/codeUpperLetter"), upper);
    // The settings are written before the permissions are narrowed; the result reported is the
    // settings' status, not that of setPermissions.
    s.sync();
    // The file holds the installation's secrets: owner-only, as its own save leaves it.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return s.status() == QSettings::NoError;
}

bool CodeLetters::valid() const
{
    // Each letter must be exactly one character in its range, so an empty or longer text fails.
    auto one = [](const QString& s, char from, char to) {
        return s.size() == 1 && s[0] >= QLatin1Char(from) && s[0] <= QLatin1Char(to);
    };
    return one(lower, 'a', 'z') && one(upper, 'A', 'Z');
}

std::optional<QString> codigo(const QString& nomeSindicato, const QString& codStr, const CodeLetters& letters)
{
    // The name needs a first character and codStr exactly four characters, one for each shifted
    // position below; otherwise the result is nullopt.
    if (nomeSindicato.isEmpty() || codStr.size() != 4 || !letters.valid())
        return std::nullopt;
    // Each codStr character moves one code point up: '0' becomes '1', and '9' becomes ':'.
    auto next = [&](int i) { return QChar(char16_t(codStr[i].unicode() + 1)); };
    QString c;
    // The order is the name's first character, codStr 0 and 1 shifted, the lower letter, codStr 2
    // and 3 shifted, then the upper letter. Example: "SANTOS" and "0123" with letters k and K give
    // "S12k34K".
    c += nomeSindicato[0];
    c += next(0);
    c += next(1);
    c += letters.lower;
    c += next(2);
    c += next(3);
    c += letters.upper;
    return c;
}

Codigo codigoParaContador(TDM& dm)
{
    Codigo out;
    const Session& s = dm.session;
    if (!allowed(s, Area::CashBook)) {
        out.message = kNoTabPermission;
        return out;
    }
    // The letters are checked before any query, so a missing setting never reaches the database.
    const CodeLetters letters = CodeLetters::read();
    if (!letters.valid()) {
        out.message = kLetrasNaoConfiguradas;
        return out;
    }
    QString nome;
    // As the login's list of unions shows it.
    if (!cashbook::read(dm, [&] {
            // The codStr is bound as an int, so "0123" looks up 123. When the read fails, the
            // result stays not ok with an empty message.
            nome = db::scalar(dm.db(),
                              QStringLiteral("SELECT CASE WHEN Nome <> '' THEN Nome ELSE Munnome END "
                                             "FROM COMUM.dbasico WHERE Cod = ?"),
                              {s.codStr.toInt()})
                       .toString()
                       .trimmed()
                       .toUpper();
        }))
        return out;
    // The union was chosen from that list, so it had a name then; should
    // its row have lost it since, the municipality read at login stands in.
    if (nome.isEmpty())
        nome = s.sindicato.trimmed().toUpper();
    // By now the letters are valid, so nullopt can only come from an empty name or a codStr that
    // is not four long; both report the letters' message.
    const std::optional<QString> c = codigo(nome, s.codStr, letters);
    if (!c) {
        out.message = kLetrasNaoConfiguradas;
        return out;
    }
    out.ok = true;
    // On success the message field holds the prefix followed by the code.
    out.message = kCodigoPrefixo + *c;
    return out;
}

// ---- The journal ------------------------------------------------------------------

namespace {

// A document's part booked to one account, with what its payment points at.
struct Row {
    // The note's or receipt's id; together with the account id it decides which item rows readRows
    // merges.
    qint64 doc = 0;
    QString docText;  // " NF 12", " RECIBO 40"
    // The first letter of the document's pagamento, or a null QChar when that is empty; Diario
    // chooses the journal's shape by it.
    QChar forma;
    qint64 idPagamento = 0;
    QDate data;
    Money valor;      // the items of the document on this account
    QString conta;    // account name
    QString contabil; // its accounting reference
    QString nome;     // counterpart
    // The bank account of 'C' (the cheque's), 'T' and 'P' (itself) and 'M'
    // (the deposit's).
    QString banco, bancoConta;
    // The bank account's rubrica column, read through referencia(QVariant).
    QVariant bancoRef;
    // The parts of a split ('V').
    Money dinheiro, valorCheque, valorConta;
    QString chequeBanco, chequeConta, depositoBanco, depositoConta;
    QVariant chequeRef, depositoRef;
};

struct Line {
    // Entry number shared by the account lines and the paying side of one group.
    int id = 0;
    QDate data;
    Money valor;
    QString historico1, historico2;
    // conta1 is the paying side (till or bank) and goes with historico1; conta2 is the booked
    // account and goes with historico2. A side a line does not use stays 0.
    qint64 conta1 = 0, conta2 = 0;
};

// What the payment of the document `X` points at, by its form.
QString pagamentoJoins(const QString& x)
{
    // 'T' and 'P' take idPagamento as the bank account itself. 'C' and 'M' reach the account
    // through the cheque or the TransAcu row. 'V' reaches the split's cheque account (DC) and
    // deposit account (DD). Every join also matches the document's codStr, and a form with no
    // match leaves the columns NULL.
    return QStringLiteral(
               "LEFT JOIN Cheques CH ON %1.pagamento = 'C' AND CH.id = %1.idPagamento AND CH.codStr = %1.codStr "
               "LEFT JOIN TransAcu TA ON %1.pagamento = 'M' AND TA.id = %1.idPagamento AND TA.codStr = %1.codStr "
               "LEFT JOIN Contas B ON B.codStr = %1.codStr AND B.id = CASE %1.pagamento WHEN 'C' THEN CH.idConta "
               "WHEN 'M' THEN TA.idConta WHEN 'T' THEN %1.idPagamento WHEN 'P' THEN %1.idPagamento END "
               "LEFT JOIN Divide DV ON %1.pagamento = 'V' AND DV.id = %1.idPagamento AND DV.codStr = %1.codStr "
               "LEFT JOIN Cheques DCH ON DCH.id = DV.idCheque AND DCH.codStr = %1.codStr "
               "LEFT JOIN Contas DC ON DC.id = DCH.idConta AND DC.codStr = %1.codStr "
               "LEFT JOIN Contas DD ON DD.id = DV.idConta AND DD.codStr = %1.codStr ")
        .arg(x);
}
// Twelve columns, which readRows reads at positions 11 to 22 in this order.
const QString kPagamentoColumns = QStringLiteral(
    "B.banco, B.conta, B.rubrica, DV.dinheiro, DV.valorCheque, DV.valorConta, DC.banco, DC.conta, DC.rubrica, "
    "DD.banco, DD.conta, DD.rubrica");

// Columns: doc, document text, form, idPagamento, date, quantity, unit
// value, account id, account name, reference, counterpart, then the
// payment's columns; items of one document and account follow each other.
QVector<Row> readRows(QSqlDatabase db, const QString& sql, const QVariantList& values)
{
    QVector<Row> rows;
    qint64 lastDoc = -1;
    int lastConta = -1;
    db::Query q = db::exec(db, sql, values);
    // Only consecutive items merge, so the queries' ORDER BY must put a document's items of one
    // account next to each other. Example: doc 40 with 2 × 10.00 and 1 × 5.50 on account 7 gives
    // one Row of 25.50.
    while (q.next()) {
        const qint64 doc = q.value(0).toLongLong();
        const int conta = q.value(7).toInt();
        const Money item = Money::fromSql(q.value(6)) * q.value(5).toLongLong();
        if (doc == lastDoc && conta == lastConta) {
            rows.last().valor += item;
            continue;
        }
        lastDoc = doc;
        lastConta = conta;
        // The document and payment fields come from the run's first item and are the same on each
        // item of one document.
        Row r;
        r.doc = doc;
        r.docText = q.value(1).toString();
        const QString forma = q.value(2).toString();
        r.forma = forma.isEmpty() ? QChar() : forma[0];
        r.idPagamento = q.value(3).toLongLong();
        r.data = dates::fromSql(q.value(4));
        r.valor = item;
        r.conta = q.value(8).toString();
        r.contabil = q.value(9).toString().trimmed();
        r.nome = q.value(10).toString();
        r.banco = q.value(11).toString();
        r.bancoConta = q.value(12).toString();
        r.bancoRef = q.value(13);
        r.dinheiro = Money::fromSql(q.value(14));
        r.valorCheque = Money::fromSql(q.value(15));
        r.valorConta = Money::fromSql(q.value(16));
        r.chequeBanco = q.value(17).toString();
        r.chequeConta = q.value(18).toString();
        r.chequeRef = q.value(19);
        r.depositoBanco = q.value(20).toString();
        r.depositoConta = q.value(21).toString();
        r.depositoRef = q.value(22);
        rows.push_back(r);
    }
    return rows;
}

// A reference typed as free text is usable only as the number the journal
// columns hold.
std::optional<qint64> referencia(const QString& text)
{
    // Accepts 1 to 18 digits and nothing else, so the value always fits a qint64: " 1101 " gives
    // 1101, and "1.1.01" gives nothing.
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 18)
        return std::nullopt;
    for (QChar ch : t)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return std::nullopt;
    return t.toLongLong();
}

std::optional<qint64> referencia(const QVariant& bankRef)
{
    // NULL, zero and negative values count as no reference.
    if (bankRef.isNull() || bankRef.toLongLong() <= 0)
        return std::nullopt;
    return bankRef.toLongLong();
}

// Groups rows into entries. counter_ numbers the entry, group_ holds the last row of the run still
// open and sum_ holds its total, so the paying side can be written when the run ends. The counter
// carries on from one add call to the next.
class Diario {
public:
    explicit Diario(const QString& caixa) : caixa_(caixa) {}

    // One source's rows in order. `porDocumento`: a group never spans two
    // documents (bills), save the documents of one split settlement, whose
    // parts are written once.
    void add(const QVector<Row>& rows, bool porDocumento)
    {
        for (const Row& r : rows) {
            const QString h2 = QStringLiteral("PAGO ") + r.nome + QLatin1Char(' ') + r.docText;
            // Cash ('D') never groups: the open run is closed first, then a single line carries
            // both sides, till and account, under an entry of its own.
            if (r.forma == QLatin1Char('D')) {
                flush();
                const qint64 caixa = till();
                lines_.push_back({counter_++, r.data, r.valor, QStringLiteral("PAGO ") + r.nome + QStringLiteral(" CAIXA"),
                                  h2, caixa, contabil(r)});
                continue;
            }
            const qint64 ref = contabil(r);
            // Notes split the run per document; receipts and split settlements ('V') split only by
            // form and payment. Example: two receipts paid by cheque 15 for 100.00 and 50.00 share
            // one entry with one bank line of 150.00, while two notes paid the same way get an
            // entry and a bank line each.
            const qint64 doc = porDocumento && r.forma != QLatin1Char('V') ? r.doc : 0;
            if (group_ && (group_->forma != r.forma || group_->idPagamento != r.idPagamento || groupDoc_ != doc))
                flush();
            // The account side goes in before the run's paying side, under the entry that is still
            // open.
            lines_.push_back({counter_, r.data, r.valor, QString(), h2, 0, ref});
            if (!group_)
                sum_ = Money();
            group_ = r;
            groupDoc_ = doc;
            sum_ += r.valor;
        }
        // Closing the last run here keeps one source's entries apart from the next source's.
        flush();
    }

    const QVector<Line>& lines() const { return lines_; }

private:
    qint64 till() const
    {
        const auto ref = referencia(caixa_);
        // Needed only when a cash document or a split's cash part appears; a non-numeric till
        // reference then refuses the whole journal.
        if (!ref)
            throw cashbook::Refused{kSemReferenciaCaixa};
        return *ref;
    }
    static qint64 contabil(const Row& r)
    {
        const auto ref = referencia(r.contabil);
        if (!ref)
            throw cashbook::Refused{kSemReferenciaRubrica + r.conta};
        return *ref;
    }
    static qint64 bank(const QVariant& ref, const QString& conta)
    {
        const auto r = referencia(ref);
        if (!r)
            throw cashbook::Refused{kSemReferenciaConta + conta};
        return *r;
    }

    // The bank side of the group just ended, on its last document's date
    // and name.
    void flush()
    {
        // Forms other than C, T, P, M and V add no paying line, but they still use up an entry
        // number.
        if (!group_)
            return;
        const Row& r = *group_;
        const QString pago = QStringLiteral("PAGO ") + r.nome;
        auto line = [&](Money valor, const QString& h1, qint64 conta1) {
            lines_.push_back({counter_, r.data, valor, h1, QString(), conta1, 0});
        };
        switch (r.forma.unicode()) {
        case 'C':
        case 'T':
        case 'P':
        case 'M':
            line(sum_, pago + QStringLiteral(" DEB. ") + r.banco + QLatin1Char(' '), bank(r.bancoRef, r.bancoConta));
            break;
        case 'V':
            // A split writes each non-zero part at its own value from the Divide row rather than
            // sum_, so a zero part gets no line.
            if (r.dinheiro.cents() != 0)
                line(r.dinheiro, pago + QStringLiteral(" CAIXA"), till());
            if (r.valorCheque.cents() != 0)
                line(r.valorCheque, pago + QStringLiteral(" DEB. ") + r.chequeBanco, bank(r.chequeRef, r.chequeConta));
            if (r.valorConta.cents() != 0)
                line(r.valorConta, pago + QStringLiteral(" DEB. ") + r.depositoBanco,
                     bank(r.depositoRef, r.depositoConta));
            break;
        default:
            break;
        }
        ++counter_;
        // Resetting group_ makes the next row start sum_ again from zero.
        group_.reset();
    }

    QString caixa_;
    int counter_ = 1;
    QVector<Line> lines_;
    std::optional<Row> group_;
    qint64 groupDoc_ = 0;
    Money sum_;
};

void writeLines(QSqlDatabase db, const QString& codStr, const QVector<Line>& lines)
{
    // Some hundred lines a statement: a month of a busy union is a few
    // round trips, each well inside the server's packet limit. The side a
    // line leaves blank holds an empty history, as the column's default.
    constexpr qsizetype kChunk = 200;
    // Each line binds eight values, so a full chunk is 1,600 placeholders. Example: 450 lines make
    // three statements of 200, 200 and 50, and no lines make none.
    for (qsizetype from = 0; from < lines.size(); from += kChunk) {
        const qsizetype to = std::min(lines.size(), from + kChunk);
        QString sql = QStringLiteral(
            "INSERT INTO Fluxo1 (codStr, ID, data, valor, historico1, historico2, conta1, conta2) VALUES ");
        QVariantList values;
        for (qsizetype i = from; i < to; ++i) {
            const Line& l = lines[i];
            sql += (i > from ? QStringLiteral(", ") : QString()) + QStringLiteral("(?, ?, ?, ?, COALESCE(?, ''), COALESCE(?, ''), ?, ?)");
            values << codStr << l.id << dates::toSql(l.data) << l.valor.toSql() << l.historico1 << l.historico2
                   << l.conta1 << l.conta2;
        }
        db::exec(db, sql, values);
    }
}

}  // namespace

Outcome gerarDiario(TDM& dm, const Periodo& p)
{
    const Session& s = dm.session;
    if (!allowed(s, Area::CashBook))
        return Outcome::refused(kNoTabPermission);
    // Both dates are required. The end day is included by comparing against the day after it.
    if (!dates::isGiven(p.de) || !dates::isGiven(p.ate))
        return Outcome::refused(extrato::kSemDatas);
    const QVariant de = dates::toSql(p.de);
    const QVariant depois = dates::toSql(p.ate.addDays(1));

    // Deleted notes and payments of form 'A' are left out. The ORDER BY keeps one payment's
    // documents together and each document's items by account, as readRows and Diario need.
    // tipoNota 1 and 2 are labelled CF and DOC, and any other value NF.
    const QString notas =
        QStringLiteral("SELECT N.id, CONCAT(CASE N.tipoNota WHEN 1 THEN ' CF ' WHEN 2 THEN ' DOC ' ELSE ' NF ' END, "
                       "IFNULL(N.nDoc, '')), N.pagamento, N.idPagamento, N.data, P.quantidade, P.valor, P.idRubrica, "
                       "S.descricao, S.contabil, E.nome, ")
        + kPagamentoColumns
        + QStringLiteral(" FROM Notas N JOIN ProdutosN P ON P.idNota = N.id "
                         "LEFT JOIN RubricaS S ON S.id = P.idRubrica "
                         "LEFT JOIN Empresas E ON E.id = N.idEmpresa AND E.codStr = N.codStr ")
        + pagamentoJoins(QStringLiteral("N"))
        + QStringLiteral("WHERE N.codStr = ? AND N.status = 0 AND N.pagamento <> 'A' AND N.data >= ? AND N.data < ? "
                         "ORDER BY N.pagamento, N.idPagamento, N.nDoc, N.id, P.idRubrica, P.id");
    // Only receipts of type 'S' are read, with the same exclusions and the same ordering.
    const QString recibos =
        QStringLiteral("SELECT R.id, CONCAT(' RECIBO ', R.nRecibo), R.pagamento, R.idPagamento, R.data, P.quantidade, "
                       "P.valor, P.idRubrica, S.descricao, S.contabil, ")
        + recibos::nomeContraparteSql() + QStringLiteral(", ") + kPagamentoColumns
        + QStringLiteral(" FROM Recibos R JOIN Produtos P ON P.idRec = R.id "
                         "LEFT JOIN RubricaS S ON S.id = P.idRubrica ")
        + pagamentoJoins(QStringLiteral("R"))
        + QStringLiteral("WHERE R.codStr = ? AND R.tipo = 'S' AND R.status = 0 AND R.pagamento <> 'A' "
                         "AND R.data >= ? AND R.data < ? "
                         "ORDER BY R.pagamento, R.idPagamento, R.nRecibo, R.id, P.idRubrica, P.id");

    return cashbook::write(dm, [&] {
        QSqlDatabase db = dm.db();
        // The union's lock: two workstations rebuilding the journal take
        // turns, and its till reference is read as it stands now.
        const QString caixa =
            db::scalar(db, QStringLiteral("SELECT rubricaCaixa FROM Config WHERE codstr = ? FOR UPDATE"), {s.codStr})
                .toString();
        // A missing reference throws while the rows are being added, before the DELETE below, so
        // the stored journal is not touched then.
        Diario diario(caixa);
        diario.add(readRows(db, notas, {s.codStr, de, depois}), true);
        diario.add(readRows(db, recibos, {s.codStr, de, depois}), false);
        // All the union's lines are deleted, not only the period's, so Fluxo1 holds just the
        // period generated last.
        db::exec(db, QStringLiteral("DELETE FROM Fluxo1 WHERE codStr = ?"), {s.codStr});
        writeLines(db, s.codStr, diario.lines());
        // The result is the number of lines written.
        return int(diario.lines().size());
    });
}

}  // namespace qv::contabil
