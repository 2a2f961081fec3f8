#include "dues/dues.h"

#include <QDateTime>
#include <QSet>
#include <QSqlRecord>
#include <algorithm>

#include "app/audit.h"
#include "app/datamodule.h"
#include "app/session.h"
#include "cashbook/caixa.h"
#include "db/database.h"
#include "db/dates.h"
#include "members/standing.h"

namespace qv::dues {

namespace {

int monthIndex(int ano, int mes) { return ano * 12 + (mes - 1); }

Outcome refusal(const QString& message)
{
    Outcome o;
    o.message = message;
    return o;
}

Outcome cancelled()
{
    Outcome o;
    o.cancelled = true;
    return o;
}

// Locks the member's row for the rest of the transaction, so two
// workstations working on the same member's dues take turns, and proves the
// member belongs to the session's union.
bool lockMember(QSqlDatabase db, const Session& s, int idSocio)
{
    return db::exec(db, QStringLiteral("SELECT id FROM DADOS WHERE id = ? AND cod = ? FOR UPDATE"),
                    {idSocio, s.codStr})
        .next();
}

// Dues rows of one member, joined to the member within the union: an id of
// another union's member reads nothing.
const QString kMemberRows =
    QStringLiteral("FROM FINANCEIRO F JOIN DADOS D ON D.id = F.idSocio AND D.cod = ? WHERE F.deletado = 0 "
                   "AND F.idSocio = ?");

// What the printed receipt shows of the member, and his last dues row in
// year and month order (for the authentication code), in one read; nothing
// for a member of another union.
ReceiptData receiptData(QSqlDatabase db, const QString& codStr, int idSocio)
{
    ReceiptData r;
    db::Query m = db::exec(db,
                           QStringLiteral("SELECT D.nome, D.cpf, D.matricula, D.endereco, D.localidade, "
                                          "(SELECT F.id FROM FINANCEIRO F WHERE F.deletado = 0 AND F.idSocio = D.id "
                                          "ORDER BY F.ano DESC, F.mes DESC, F.id DESC LIMIT 1), D.perdesc "
                                          "FROM DADOS D WHERE D.id = ? AND D.cod = ?"),
                           {idSocio, codStr});
    if (m.next()) {
        r.nome = m.value(0).toString();
        r.cpf = m.value(1).toString();
        r.matricula = m.value(2).toString();
        r.endereco = m.value(3).toString();
        r.localidade = m.value(4).toString();
        r.lastRowId = m.value(5).toLongLong();
        r.perdesc = m.value(6).toString();
    }
    r.idSocio = idSocio;
    return r;
}

// Runs the write as one transaction applied once: a lost link asks to
// reconnect and runs it again from the start, or hands back what the
// dropped run committed. Any other failure leaves nothing written.
std::optional<Written> runWrite(TDM& dm, const std::function<QString()>& write, Outcome& out)
{
    try {
        std::optional<Written> w = dm.runOnce(write);
        if (!w)
            out = cancelled();
        return w;
    } catch (const db::DbError&) {
        out = refusal(kWriteFailed);
        return std::nullopt;
    }
}

// A refusal found inside the transaction must leave nothing behind, the
// write token included: it is raised so the transaction rolls back.
struct Refused {
    QString message;
};

}  // namespace

const QStringList& monthNames()
{
    static const QStringList names{
        QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"), QStringLiteral("Março"),
        QStringLiteral("Abril"),   QStringLiteral("Maio"),      QStringLiteral("Junho"),
        QStringLiteral("Julho"),   QStringLiteral("Agosto"),    QStringLiteral("Setembro"),
        QStringLiteral("Outubro"), QStringLiteral("Novembro"),  QStringLiteral("Dezembro")};
    return names;
}

QString receiptUnread(int recibo)
{
    return QStringLiteral("Pagamento gravado no recibo %1, mas os dados do sócio não puderam ser lidos para "
                          "imprimi-lo. Abra o recibo e use \"Alterar/Reimprimir\" para imprimir.")
        .arg(recibo);
}

QString reasonTooLong()
{
    return QStringLiteral("O motivo da exclusão pode ter no máximo %1 caracteres.").arg(kReasonMax);
}

QString monthAlreadyPaid(int mes)
{
    return QStringLiteral("O mês de ") + monthNames().value(mes - 1) + QStringLiteral(" já foi pago no ano informado!");
}

Ledger loadLedger(TDM& dm, int idSocio)
{
    Ledger l;
    if (!allowed(dm.session, Area::Dues))
        return l;
    db::Query q = db::exec(dm.db(),
                           QStringLiteral("SELECT F.id, F.ano, F.mes, F.valor, F.agrupador ") + kMemberRows
                               + QStringLiteral(" ORDER BY F.ano, F.mes"),
                           {dm.session.codStr, idSocio});
    while (q.next()) {
        PaidMonth m{q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toInt(), Money::fromSql(q.value(3)),
                    q.value(4).toInt()};
        if (m.mes >= 1 && m.mes <= 12)
            l.years[m.ano][m.mes - 1] = m;
    }
    return l;
}

Money monthlyValue(Money social, const QString& perdesc)
{
    const Money pct = Money::fromSqlText(perdesc).value_or(Money());
    if (pct.isZero())
        return social;
    // social × percent / 100, rounded to the cent (percent in hundredths).
    const qint64 num = social.cents() * pct.cents();
    const qint64 discount = (num + (num >= 0 ? 5000 : -5000)) / 10000;
    return social - Money::fromCents(discount);
}

std::optional<QString> checkMonth(TDM& dm, int idSocio, int ano, int mes, int editing)
{
    if (!allowed(dm.session, Area::Dues))
        return kNoTabPermission;
    if (idSocio <= 0)
        return kSelectMember;
    if (db::exec(dm.db(),
                 QStringLiteral("SELECT F.id ") + kMemberRows + QStringLiteral(" AND F.ano = ? AND F.mes = ? AND F.agrupador <> ?"),
                 {dm.session.codStr, idSocio, ano, mes, editing > 0 ? editing : -1})
            .next())
        return monthAlreadyPaid(mes);
    return std::nullopt;
}

std::optional<QString> checkWholeYear(TDM& dm, int idSocio, int ano, int editing)
{
    if (!allowed(dm.session, Area::Dues))
        return kNoTabPermission;
    if (idSocio <= 0)
        return kSelectMember;
    if (db::exec(dm.db(), QStringLiteral("SELECT F.id ") + kMemberRows + QStringLiteral(" AND F.ano = ? AND F.agrupador <> ?"),
                 {dm.session.codStr, idSocio, ano, editing > 0 ? editing : -1})
            .next())
        return kYearHasPayments;
    return std::nullopt;
}

MonthPlan planMonths(const PaymentInput& in)
{
    MonthPlan plan;
    if (in.interval) {
        if (in.mesIni < 1 || in.mesIni > 12 || in.mesFim < 1 || in.mesFim > 12) {
            plan.refusal = kNoMonthChosen;
            return plan;
        }
        const int first = monthIndex(in.anoIni, in.mesIni);
        const int last = monthIndex(in.anoFim, in.mesFim);
        if (last < first) {
            plan.refusal = kIntervalBackwards;
            return plan;
        }
        const int n = last - first + 1;
        // Exact cents: every month takes the quotient and the last one the
        // remainder, so the rows always add up to the receipt's total.
        const qint64 each = in.total.cents() / n;
        for (int i = 0; i < n; ++i) {
            const int idx = first + i;
            plan.months.push_back({idx / 12, idx % 12 + 1});
            plan.values.push_back(Money::fromCents(i == n - 1 ? in.total.cents() - each * (n - 1) : each));
        }
        plan.longRef = plan.shortRef = QStringLiteral("De %1/%2 até %3/%4")
                                           .arg(in.mesIni)
                                           .arg(in.anoIni)
                                           .arg(in.mesFim)
                                           .arg(in.anoFim);
        return plan;
    }
    QVector<int> months = in.months;
    std::sort(months.begin(), months.end());
    months.erase(std::unique(months.begin(), months.end()), months.end());
    if (months.isEmpty() || months.front() < 1 || months.back() > 12) {
        plan.refusal = kNoMonthChosen;
        return plan;
    }
    for (int m : months) {
        plan.months.push_back({in.ano, m});
        plan.values.push_back(in.monthly);
        plan.longRef += monthNames()[m - 1] + QLatin1Char(' ');
    }
    plan.longRef += QStringLiteral("de ") + QString::number(in.ano);
    const QString a = QStringLiteral("%1").arg(months.front(), 2, 10, QLatin1Char('0'));
    const QString b = QStringLiteral("%1").arg(months.back(), 2, 10, QLatin1Char('0'));
    plan.shortRef = months.front() == months.back() ? QStringLiteral("%1/%2").arg(a).arg(in.ano)
                                                    : QStringLiteral("De %1 ate %2/%3").arg(a, b).arg(in.ano);
    return plan;
}

Outcome registerPayment(TDM& dm, const PaymentInput& in)
{
    const Session& s = dm.session;
    if (!allowed(s, Area::Dues))
        return refusal(kNoTabPermission);
    if (in.editing > 0) {
        const QString n = QStringLiteral("%1").arg(in.editing, 5, 10, QLatin1Char('0'));
        if (!dm.dialogs().ask(QStringLiteral("Confirma"),
                              QStringLiteral("Você esta editando o recibo ") + n
                                  + QStringLiteral(" deseja salvar todas as informações modificadas?")))
            return cancelled();
    }
    Outcome out;
    // The settings read at login serve the payment: the grace months are
    // read by the server inside the write. Only a dues value of 0, which
    // makes the payment ask, is checked against the stored row first, in
    // case another workstation has set it meanwhile.
    if (!in.interval && Money::fromSql(dm.config.value(QStringLiteral("social"))).isZero()) {
        try {
            if (!dm.run([&] { dm.reloadConfig(); }))
                return cancelled();
        } catch (const db::DbError& e) {
            return refusal(failureMessage(e));
        }
    }
    if (in.idSocio <= 0)
        return refusal(kSelectMember);
    const bool semCaixa = in.copies == 0 && !in.atualizaSaldoCaixa;
    const bool cash = in.tipoPag == 0 && !semCaixa;
    // Amounts and the date are bounded before anything is asked or written:
    // a negative total would count as paid and lower the till, an amount
    // the columns cannot hold fails on the server, and every day up to the
    // payment's date becomes a till row.
    if (!in.interval)
        if (auto bad = checkAmount(in.monthly, kAmountMax))
            return refusal(*bad);
    if (auto bad = checkAmount(in.total, cash ? std::min(kAmountMax, caixa::kBalanceMax) : kAmountMax))
        return refusal(*bad);
    if (auto bad = caixa::checkMovementDate(in.date))
        return refusal(*bad);
    if (!semCaixa && in.total.isZero())
        return refusal(kTotalZero);
    // Config.social is DECIMAL(5,2): a larger monthly value cannot become
    // the default, so the question is not asked.
    if (!in.interval && Money::fromSql(dm.config.value(QStringLiteral("social"))).isZero() && allowed(s, Area::Settings)
        && in.monthly <= Money::columnMax(5)
        && dm.dialogs().ask(QStringLiteral("Confirma"), QStringLiteral("Você deseja salvar o valor ")
                                                          + in.monthly.toScreen()
                                                          + QStringLiteral(" como o valor padrão da mensalidade?"))) {
        try {
            dm.run([&] {
                db::exec(dm.db(), QStringLiteral("UPDATE Config SET social = ? WHERE codstr = ?"),
                         {in.monthly.toSql(), s.codStr});
            });
            // The settings held for the run follow, without reading the
            // whole row (and its logo) back over the link.
            if (const int at = dm.config.indexOf(QStringLiteral("social")); at >= 0)
                dm.config.setValue(at, in.monthly.toSql());
        } catch (const db::DbError& e) {
            return refusal(failureMessage(e));
        }
    }
    if (in.tipoPag == 1 && in.conta <= 0)
        return refusal(kNeedAccount);

    const MonthPlan plan = planMonths(in);
    if (!plan.refusal.isEmpty())
        return refusal(plan.refusal);

    auto write = [&] {
        QSqlDatabase db = dm.db();
        int recibo = in.editing;
        // One statement takes the member's row (two workstations on the
        // same member's dues take turns, and it proves the member is this
        // union's) and, once it holds it, checks again the months already
        // paid: a month paid meanwhile elsewhere refuses the payment. Only
        // the member's row is locked; the dues rows are read as committed,
        // without gap locks that would make payments for neighbouring
        // members wait on each other.
        // The same read brings what the member's good standing needs after
        // the payment: his type, the live months that stay (those of the
        // receipt being edited are rewritten), the months due and the
        // union's grace months as stored now, and whether the account of a
        // transfer is one of the union's.
        QString inList;
        QVariantList v{in.editing > 0 ? in.editing : -1};
        for (const auto& [ano, mes] : plan.months) {
            inList += inList.isEmpty() ? QStringLiteral("(?, ?)") : QStringLiteral(", (?, ?)");
            v << ano << mes;
        }
        v << (in.editing > 0 ? in.editing : -1) << in.conta << in.idSocio << s.codStr;
        db::Query check = db::exec(db,
                                   QStringLiteral("SELECT D.id, (SELECT F.mes FROM FINANCEIRO F WHERE F.idSocio = D.id "
                                                  "AND F.deletado = 0 AND F.agrupador <> ? "
                                                  "AND (F.ano, F.mes) IN (%1) ORDER BY F.ano, F.mes LIMIT 1), "
                                                  "D.tipoSocio, (SELECT COUNT(*) FROM FINANCEIRO F WHERE "
                                                  "F.idSocio = D.id AND F.deletado = 0 AND F.agrupador <> ?), %2, "
                                                  "(SELECT C.meses FROM Config C WHERE C.codstr = D.cod "
                                                  "ORDER BY C.id LIMIT 1), "
                                                  "(SELECT COUNT(*) FROM Contas K WHERE K.id = ? AND K.codstr = D.cod "
                                                  "AND K.status = 0) "
                                                  "FROM DADOS D WHERE D.id = ? AND D.cod = ? FOR UPDATE")
                                       .arg(inList, members::monthsDueSql(QStringLiteral("D"))),
                                   v);
        if (!check.next())
            throw Refused{kSelectMember};
        // A transfer's account must be one of this union's live accounts.
        if (in.tipoPag == 1 && check.value(6).toInt() == 0)
            throw Refused{kNeedAccount};
        if (!check.value(1).isNull())
            throw Refused{in.interval ? kIntervalPaid : monthAlreadyPaid(check.value(1).toInt())};
        const int standing = members::standingRule(check.value(2).toInt(),
                                                   check.value(3).toLongLong() + plan.months.size(),
                                                   check.value(4).toLongLong(), check.value(5).toInt());
        if (in.editing > 0) {
            db::Query old = db::exec(db,
                                     QStringLiteral("SELECT Total, tipoPag, retificador, data FROM FINANCEIRO "
                                                    "WHERE deletado = 0 AND idSocio = ? AND agrupador = ? LIMIT 1"),
                                     {in.idSocio, in.editing});
            if (!old.next())
                throw Refused{kReceiptGone};
            // The till follows the edit: the old amount leaves on its date,
            // the new one enters on the new date. A legacy row without a
            // usable date gives its money back today, as a deletion does.
            if (old.value(1).toInt() == 0 && !old.value(2).toBool()) {
                QDate oldDate = dates::fromSql(old.value(3));
                if (caixa::checkMovementDate(oldDate))
                    oldDate = QDate::currentDate();
                caixa::atualizaCaixa(db, s.codStr, caixa::Kind::Saida, Money::fromSql(old.value(0)), oldDate);
            }
            db::exec(db, QStringLiteral("DELETE FROM FINANCEIRO WHERE deletado = 0 AND idSocio = ? AND agrupador = ?"),
                     {in.idSocio, in.editing});
        }
        if (cash)
            caixa::atualizaCaixa(db, s.codStr, caixa::Kind::Entrada, in.total, in.date);
        db::exec(db, QStringLiteral("UPDATE DADOS SET inadimplente = ? WHERE id = ? AND cod = ?"),
                 {standing, in.idSocio, s.codStr});
        if (in.editing <= 0) {
            // The number is taken and advanced by the server in one step,
            // inside this transaction: no two receipts share it. Its row
            // stays locked until the commit, so it is taken last, right
            // before the rows that carry it.
            db::Query bump = db::exec(db,
                                      QStringLiteral("UPDATE Config SET recibo = LAST_INSERT_ID(recibo + 1) "
                                                     "WHERE codstr = ?"),
                                      {s.codStr});
            if (bump.rowsAffected() != 1)
                throw db::DbError(-1, QStringLiteral("Config"));
            // The UPDATE's reply already carries LAST_INSERT_ID(expr).
            recibo = int(bump.lastInsertId() - 1);
        }

        QString sql = QStringLiteral("INSERT INTO FINANCEIRO (idSocio, ano, mes, valor, data, agrupador, tipoPag, "
                                     "conta, PagManual, retificador, Total, str, deletado) VALUES ");
        QVariantList rows;
        for (int i = 0; i < plan.months.size(); ++i) {
            sql += i ? QStringLiteral(", (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)")
                     : QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)");
            rows << in.idSocio << plan.months[i].first << plan.months[i].second << plan.values[i].toSql()
                 << dates::toSql(in.date) << recibo << in.tipoPag
                 << (in.tipoPag == 1 ? QVariant(in.conta) : QVariant(QMetaType(QMetaType::Int))) << in.interval
                 << semCaixa << in.total.toSql() << s.codStr;
        }
        db::exec(db, sql, rows);
        gravaLog(db, s, in.editing > 0 ? QStringLiteral("Alterou") : QStringLiteral("Cadastrou"),
                 QStringLiteral("Mensalidades"), QStringLiteral("Recibo: ") + QString::number(recibo));
        return QString::number(recibo);
    };
    int recibo = 0;
    try {
        const std::optional<Written> w = runWrite(dm, write, out);
        if (!w)
            return out;
        recibo = w->outcome.toInt();
    } catch (const Refused& r) {
        return refusal(r.message);
    }
    out.ok = true;
    // The payment is saved whatever happens here; a receipt without the
    // member's name and address is not printed, and the clerk is told how
    // to print it.
    bool read = false;
    try {
        read = dm.run([&] { out.receipt = receiptData(dm.db(), s.codStr, in.idSocio); });
    } catch (const db::DbError&) {
    }

    out.receipt.recibo = recibo;
    out.receipt.total = in.total;
    out.receipt.date = in.date;
    out.receipt.longRef = plan.longRef;
    out.receipt.shortRef = plan.shortRef;
    out.receipt.copies = read ? in.copies : 0;
    out.receipt.mensal = monthlyValue(Money::fromSql(dm.config.value(QStringLiteral("social"))), out.receipt.perdesc);
    if (!read)
        out.message = receiptUnread(recibo);
    return out;
}

std::optional<OpenedReceipt> openReceipt(TDM& dm, int idSocio, int ano, int mes, QString* message)
{
    const QString& codStr = dm.session.codStr;
    if (!allowed(dm.session, Area::Dues)) {
        if (message)
            *message = kNoTabPermission;
        return std::nullopt;
    }
    const int recibo = db::scalar(dm.db(),
                                  QStringLiteral("SELECT F.agrupador ") + kMemberRows
                                      + QStringLiteral(" AND F.ano = ? AND F.mes = ? LIMIT 1"),
                                  {codStr, idSocio, ano, mes})
                           .toInt();
    if (recibo <= 0)
        return std::nullopt;
    db::Query q = db::exec(dm.db(),
                           QStringLiteral("SELECT F.ano, F.mes, F.valor, F.data, F.tipoPag, F.conta, F.PagManual ")
                               + kMemberRows + QStringLiteral(" AND F.agrupador = ? ORDER BY F.ano, F.mes"),
                           {codStr, idSocio, recibo});
    OpenedReceipt r;
    r.recibo = recibo;
    bool manual = false;
    QSet<int> years;
    while (q.next()) {
        years.insert(q.value(0).toInt());
        r.ano = q.value(0).toInt();
        r.months.push_back(q.value(1).toInt());
        r.monthly = Money::fromSql(q.value(2));
        r.date = dates::fromSql(q.value(3));
        r.tipoPag = q.value(4).toInt();
        r.conta = q.value(5).toInt();
        manual = manual || q.value(6).toBool();
    }
    // Month by month, such a receipt would be rewritten into one year.
    if (years.size() > 1 || manual) {
        if (message)
            *message = kNotEditableByMonth;
        return std::nullopt;
    }
    return r;
}

Outcome deleteMonth(TDM& dm, int idSocio, int ano, int mes)
{
    const Session& s = dm.session;
    if (!allowed(s, Area::Dues))
        return refusal(kNoTabPermission);
    int recibo = 0;
    int rows = 0;
    try {
        if (!dm.run([&] {
            recibo = db::scalar(dm.db(),
                            QStringLiteral("SELECT F.agrupador ") + kMemberRows
                                + QStringLiteral(" AND F.ano = ? AND F.mes = ? LIMIT 1"),
                            {s.codStr, idSocio, ano, mes})
                     .toInt();
        if (recibo > 0)
            rows = db::scalar(dm.db(), QStringLiteral("SELECT COUNT(*) ") + kMemberRows + QStringLiteral(" AND F.agrupador = ?"),
                              {s.codStr, idSocio, recibo})
                       .toInt();
        }))
            return cancelled();
    } catch (const db::DbError& e) {
        return refusal(failureMessage(e));
    }
    if (recibo <= 0)
        return cancelled();  // an empty cell: nothing happens
    const auto motivo = dm.dialogs().input(QStringLiteral("Motivo"), QStringLiteral("Qual o motivo da exclusão?"), false);
    if (!motivo)
        return cancelled();
    if (motivo->trimmed().isEmpty())
        return refusal(kReasonEmpty);
    if (motivo->trimmed().toUcs4().size() > kReasonMax)
        return refusal(reasonTooLong());
    if (rows > 1
        && !dm.dialogs().askDestructive(QStringLiteral("Pergunta!"),
                                        QStringLiteral("Este mês foi pago em um recibo com mais meses selecionados. "
                                                       "Se você excluir este mês, o recibo e todos meses pagos "
                                                       "juntos serão excluídos. Deseja realmente excluir?")))
        return cancelled();

    Outcome out;
    auto write = [&] {
        QSqlDatabase db = dm.db();
        if (!lockMember(db, s, idSocio))
            throw Refused{kReceiptGone};
        db::Query r = db::exec(db,
                               QStringLiteral("SELECT Total, tipoPag, retificador, data FROM FINANCEIRO "
                                              "WHERE deletado = 0 AND idSocio = ? AND agrupador = ? LIMIT 1"),
                               {idSocio, recibo});
        if (!r.next())
            throw Refused{kReceiptGone};
        // A cash receipt leaves the till on the day of the deletion; one
        // dated after today never was in today's till, so it leaves from
        // its own date.
        if (r.value(1).toInt() == 0 && !r.value(2).toBool()) {
            const QDate today = QDate::currentDate();
            const QDate paid = dates::fromSql(r.value(3));
            const QDate from = paid.isValid() && paid > today && !caixa::checkMovementDate(paid) ? paid : today;
            caixa::atualizaCaixa(db, s.codStr, caixa::Kind::Saida, Money::fromSql(r.value(0)), from);
        }
        db::exec(db, QStringLiteral("UPDATE FINANCEIRO SET deletado = 1 WHERE idSocio = ? AND agrupador = ?"),
                 {idSocio, recibo});
        members::refreshStandingNow(db, s.codStr, idSocio);
        db::exec(db,
                 QStringLiteral("INSERT INTO HistoricoDelete (CodStr, tipo, recibo, data, motivo) VALUES (?, 0, ?, ?, ?)"),
                 {s.codStr, recibo, dates::toSql(QDateTime::currentDateTime()), motivo->trimmed()});
        gravaLog(db, s, QStringLiteral("Excluiu"), QStringLiteral("Mensalidades"),
                 QStringLiteral("Recibo Mensalidade: ") + QString::number(recibo));
        return QString::number(recibo);
    };
    try {
        if (!runWrite(dm, write, out))
            return out;
    } catch (const Refused& r) {
        return refusal(r.message);
    }
    out.ok = true;
    out.receipt.recibo = recibo;
    return out;
}

}  // namespace qv::dues
