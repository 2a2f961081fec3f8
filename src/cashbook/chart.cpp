/*
 * Reads and edits the two charts of accounts for the session's union. loadChart pulls the union's
 * rows and the shared ones through a named dataset, then drops any row whose parent chain breaks
 * before it reaches the principal. Adding, editing and deleting each run inside cashbook::write.
 * Each one locks the rows it reads with FOR UPDATE before it writes. Every change is limited to
 * rows whose codstr is the union's own, so shared accounts are read but never changed. childCode
 * keeps the code arithmetic apart from the database.
 */
#include "cashbook/chart.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include "app/datamodule.h"
#include "app/session.h"
#include "db/database.h"
#include "db/datasets.h"
#include "db/text.h"

namespace qv::chart {

namespace {

// The deepest a chart goes; a code of three groups takes no children.
constexpr int kLevels = 3;
// Highest value one three-digit group can hold; childCode refuses a new sibling once the highest
// existing child's last group reaches it.
constexpr int kMaxSibling = 999;

// Puts the chart's table name in %1. QString::arg fills only the lowest-numbered placeholder, so a
// %2 left in the text survives for a later arg, as deleteAccount's IN lists use.
QString sql(Chart c, const char* text)
{
    return QString::fromUtf8(text).arg(tableName(c));
}

// "?, ?, ?" for a list of `n` bound values.
QString marks(qsizetype n)
{
    // Any n below 2, zero included, still gives one mark; the callers here always pass non-empty
    // lists.
    QString m = QStringLiteral("?");
    for (qsizetype i = 1; i < n; ++i)
        m += QStringLiteral(", ?");
    return m;
}

}  // namespace

QString tableName(Chart c)
{
    return c == Chart::Entrada ? QStringLiteral("RubricaE") : QStringLiteral("RubricaS");
}

// Only the first blank splits, so a name with blanks of its own stays whole; text without any
// blank comes back unchanged.
QString accountName(const QString& shown)
{
    const qsizetype blank = shown.indexOf(QLatin1Char(' '));
    return blank < 0 ? shown : shown.mid(blank + 1);
}

QString accountText(const QString& rubrica, const QString& descricao)
{
    // As the lists' query builds it: each group loses its leading zeros,
    // and the groups' points stay with the group before them.
    QString code;
    // A group made only of zeros ends empty: "001.000" becomes "1." before the blank and the name.
    for (const QString& group : rubrica.split(QLatin1Char('.'))) {
        if (!code.isEmpty())
            code += QLatin1Char('.');
        qsizetype i = 0;
        while (i < group.size() && group[i] == QLatin1Char('0'))
            ++i;
        code += group.mid(i);
    }
    return code + QLatin1Char(' ') + descricao;
}

QVector<Account> loadChart(QSqlDatabase db, const Session& s, Chart c)
{
    QVector<Account> rows;
    // Without the cash book no query runs at all.
    if (!allowed(s, Area::CashBook))
        return rows;
    db::Query q = db::openDataset(db, c == Chart::Entrada ? QStringLiteral("qryContasEntrada")
                                                           : QStringLiteral("qryContasSaida"),
                                  {{QStringLiteral("codstr"), s.codStr}});
    while (q.next()) {
        Account a;
        a.id = q.value(QStringLiteral("id")).toInt();
        a.pai = q.value(QStringLiteral("pai")).toInt();
        a.codstr = q.value(QStringLiteral("codstr")).toString();
        a.rubrica = q.value(QStringLiteral("rubrica")).toString();
        a.descricao = q.value(QStringLiteral("descricao")).toString();
        a.contabil = q.value(QStringLiteral("contabil")).toString();
        a.conta = q.value(QStringLiteral("conta")).toString();
        rows.push_back(a);
    }
    // Keep what hangs from the principal through live accounts only.
    QHash<int, int> parentOf;
    // parentOf only knows loaded rows, so a parent that is deleted or belongs to another union is
    // absent and ends the walk as unreachable.
    for (const Account& a : rows)
        parentOf.insert(a.id, a.pai);
    QHash<int, bool> reachable;
    // The principal is the one seed, and it is true only when the query returned it; without it
    // nothing is kept.
    reachable.insert(kPrincipal, parentOf.contains(kPrincipal));
    auto reaches = [&](int id) {
        QVector<int> path;
        bool ok = false;
        // The walk stops at the first id whose answer is already known, at a parent that was not
        // loaded, or after kLevels + 2 steps, which leaves ok false and so also ends a looping
        // chain. Example: 12 → 8 → 1 finds the principal known and marks 12 and 8 reachable; if 8
        // were not loaded, 12 is marked unreachable.
        for (int at = id, steps = 0; steps <= kLevels + 1; ++steps) {
            if (auto known = reachable.constFind(at); known != reachable.constEnd()) {
                ok = *known;
                break;
            }
            if (!parentOf.contains(at))
                break;
            path.push_back(at);
            at = parentOf.value(at);
        }
        // Every id passed on the way gets the same answer, so each chain is walked at most once.
        for (int p : path)
            reachable.insert(p, ok);
        return ok;
    };
    QVector<Account> live;
    // The query's order is kept.
    for (const Account& a : rows)
        if (reaches(a.id))
            live.push_back(a);
    return live;
}

pick::Items pickItems(QSqlDatabase db, const Session& s, Chart c)
{
    pick::Items items;
    // Rows whose shown text is blank are left out of the picker.
    for (const Account& a : loadChart(db, s, c))
        if (!a.conta.trimmed().isEmpty())
            items.push_back({a.id, a.conta});
    return items;
}

NewCode childCode(int parentId, const QString& parentCode, const QString& highestChild)
{
    NewCode r;
    // The principal's code is not counted, because its children start the first level. Any other
    // parent whose code has three groups, such as "001.002.003", already sits at the last level.
    if (parentId != kPrincipal && parentCode.split(QLatin1Char('.')).size() >= kLevels) {
        r.refusal = kLevelLimit;
        return r;
    }
    QString next;
    if (!highestChild.isEmpty()) {
        // Only the last three characters are read: "001.004.017" gives 17, and the next code is
        // "018".
        const int last = highestChild.right(3).toInt();
        if (last >= kMaxSibling) {
            r.refusal = kSiblingLimit;
            return r;
        }
        next = QStringLiteral("%1").arg(last + 1, 3, 10, QLatin1Char('0'));
    }
    // Without children the first code is "001". Under the principal the code is the bare group;
    // elsewhere it is the parent's code, a point and the group, as "001.004" + "018" →
    // "001.004.018".
    if (parentId == kPrincipal)
        r.code = next.isEmpty() ? QStringLiteral("001") : next;
    else
        r.code = parentCode + QLatin1Char('.') + (next.isEmpty() ? QStringLiteral("001") : next);
    return r;
}

Outcome addAccount(TDM& dm, Chart c, int parentId)
{
    const Session& s = dm.session;
    if (!allowed(s, Area::CashBook))
        return Outcome::refused(kNoTabPermission);
    // An id of zero or less means nothing is selected: no change and no message.
    if (parentId <= 0)
        return Outcome::cancel();
    return cashbook::write(dm, [&] {
        QSqlDatabase db = dm.db();
        // The parent's row is held until the commit: whoever adds under the
        // same parent meanwhile waits, then reads the code written here.
        db::Query parent = db::exec(db, sql(c, "SELECT rubrica FROM %1 WHERE id = ? AND status = 0 "
                                               "AND (codstr = ? OR codstr = ?) FOR UPDATE"),
                                    {parentId, s.codStr, kShared});
        if (!parent.next())
            throw Refused{kAccountGone};
        const QString parentCode = parent.value(0).toString();
        // MAX over text acts as a numeric maximum because every group is padded to three digits.
        // Locking the children too keeps a concurrent add waiting until this one commits.
        const QString highest =
            db::scalar(db, sql(c, "SELECT MAX(rubrica) FROM %1 WHERE pai = ? AND status = 0 "
                                  "AND (codstr = ? OR codstr = ?) FOR UPDATE"),
                       {parentId, s.codStr, kShared})
                .toString();
        const NewCode code = childCode(parentId, parentCode, highest);
        if (!code.refusal.isEmpty())
            throw Refused{code.refusal};
        // The new row always takes the union's codstr, also under a shared parent, so the union
        // can later edit or delete it.
        return int(db::insert(db, sql(c, "INSERT INTO %1 (codstr, pai, rubrica, descricao, contabil, status) "
                                         "VALUES (?, ?, ?, '', '', 0)"),
                              {s.codStr, parentId, code.code}));
    });
}

Outcome editAccount(TDM& dm, Chart c, int id, Field field, const QString& value)
{
    const Session& s = dm.session;
    if (!allowed(s, Area::CashBook))
        return Outcome::refused(kNoTabPermission);
    if (id <= 0)
        return Outcome::cancel();
    // The principal is refused before the length check, with the message for the field being
    // edited.
    if (id == kPrincipal)
        return Outcome::refused(field == Field::Nome ? kPrincipalName : kPrincipalReference);
    const bool nome = field == Field::Nome;
    if (auto tooLong = text::checkLength(value, nome ? kNameMax : kReferenceMax,
                                         nome ? QStringLiteral("Rubrica Selecionada")
                                              : QStringLiteral("Referência Contábil")))
        return Outcome::refused(*tooLong);
    return cashbook::write(dm, [&] {
        QSqlDatabase db = dm.db();
        db::Query row = db::exec(db, sql(c, "SELECT codstr FROM %1 WHERE id = ? AND status = 0 "
                                            "AND (codstr = ? OR codstr = ?) FOR UPDATE"),
                                 {id, s.codStr, kShared});
        if (!row.next())
            throw Refused{kAccountGone};
        // Shared rows pass the filter above but are refused here; the UPDATE's codstr condition
        // holds the same rule again.
        if (row.value(0).toString() != s.codStr)
            throw Refused{kSharedLocked};
        db::exec(db, sql(c, nome ? "UPDATE %1 SET descricao = ? WHERE id = ? AND codstr = ?"
                                 : "UPDATE %1 SET contabil = ? WHERE id = ? AND codstr = ?"),
                 {value, id, s.codStr});
        return id;
    });
}

Outcome deleteAccount(TDM& dm, Chart c, int id)
{
    const Session& s = dm.session;
    if (!allowed(s, Area::CashBook))
        return Outcome::refused(kNoTabPermission);
    if (id <= 0 || id == kPrincipal)
        return Outcome::cancel();
    QString nome;
    QString owner;
    // The name and owner are read before the write so the question can name the account; a failed
    // read cancels without a message.
    if (!cashbook::read(dm, [&] {
            db::Query row = db::exec(dm.db(), sql(c, "SELECT descricao, codstr FROM %1 WHERE id = ? AND status = 0 "
                                                     "AND (codstr = ? OR codstr = ?)"),
                                     {id, s.codStr, kShared});
            if (row.next()) {
                nome = row.value(0).toString();
                owner = row.value(1).toString();
            }
        }))
        return Outcome::cancel();
    if (owner.isEmpty())
        return Outcome::refused(kAccountGone);
    if (owner != s.codStr)
        return Outcome::refused(kSharedLocked);
    // Only the entry chart's question mentions sub-accounts, though both charts delete the
    // descendants.
    const QString question = c == Chart::Entrada
                                 ? QStringLiteral("Você deseja excluir a rúbrica ") + nome
                                       + QStringLiteral(" e todas suas subrúbricas?")
                                 : QStringLiteral("Você deseja excluir a rúbrica ") + nome + QLatin1Char('?');
    return cashbook::writeIfConfirmed(dm, question, [&] {
        QSqlDatabase db = dm.db();
        // Checked again under lock, since the account may have gone between the read and the
        // confirmation. A shared id also fails here, because codstr must be the union's.
        if (!db::exec(db, sql(c, "SELECT id FROM %1 WHERE id = ? AND codstr = ? AND status = 0 FOR UPDATE"),
                      {id, s.codStr})
                 .next())
            throw Refused{kAccountGone};
        // Every level beneath it, so no picker offers an account that hangs
        // under a deleted one. Only the union's rows can hang under its own.
        QVariantList all{id};
        QVariantList level{id};
        // Breadth-first, one query per level, for at most kLevels + 1 rounds, stopping early at a
        // level with no children. Example: deleting 5 with child 8 and grandchild 12 gathers [5] →
        // [8] → [12] → none, so all holds 5, 8 and 12.
        for (int depth = 0; depth < kLevels + 1 && !level.isEmpty(); ++depth) {
            db::Query children = db::exec(db,
                                          sql(c, "SELECT id FROM %1 WHERE codstr = ? AND status = 0 AND pai IN (%2)")
                                              .arg(marks(level.size())),
                                          QVariantList{s.codStr} + level);
            level.clear();
            while (children.next())
                level.push_back(children.value(0).toInt());
            all += level;
        }
        // Deleting only sets status to 1; the rows stay in the table.
        db::exec(db, sql(c, "UPDATE %1 SET status = 1 WHERE codstr = ? AND id IN (%2)").arg(marks(all.size())),
                 QVariantList{s.codStr} + all);
        return id;
    });
}

}  // namespace qv::chart
