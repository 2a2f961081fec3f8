/*
 * Reads and writes a member's rural holdings: properties, the crops under each property,
 * possessions and livestock. Every statement reaches the union through a join up to DADOS with the
 * union code bound, so an id of another union reads as missing. Public writes pass through checked
 * (permission, text lengths, area or quantity range), then include, update or remove, which run
 * their work inside writeOnce with a write token so a repeated call returns the first result
 * instead of writing again. Refusals met inside that work are thrown as Refused and come back as a
 * HoldingOutcome message.
 */
#include "members/holdings.h"

#include <functional>
#include <tuple>

#include "db/database.h"
#include "db/datasets.h"
#include "db/text.h"
#include "members/dependents.h"
#include "members/member.h"

namespace qv::members {

namespace {

// A refusal found inside the transaction rolls it back, write token included.
struct Refused {
    QString message;
};

HoldingOutcome refused(const QString& message)
{
    // Only the message is set; every other member keeps HoldingOutcome's defaults.
    HoldingOutcome r;
    r.message = message;
    return r;
}

// How a table's rows reach the union: rows hanging off a member, or crops
// hanging off a property of a member. `X` is the table itself.
struct Table {
    QString name;
    QString scope;  // joins from X up to DADOS D, taking the union code
    QString label;  // the column that names a row in its question
};

// The one placeholder in each scope is the union code, which is why callers bind codStr before the
// row id.
const QString kMemberScope = QStringLiteral("JOIN DADOS D ON D.id = X.idSocio AND D.cod = ?");
const Table kProperties{QStringLiteral("PROPRIEDADES"), kMemberScope, QStringLiteral("itr")};
// Crops reach the union two joins away, through their property's member; P is the alias
// loadTotals' harvest sums refer to.
const Table kCrops{QStringLiteral("CULTURAS"),
                   QStringLiteral("JOIN PROPRIEDADES P ON P.id = X.idProp JOIN DADOS D ON D.id = P.idSocio AND D.cod = ?"),
                   QStringLiteral("tipo")};
const Table kPossessions{QStringLiteral("POSSES"), kMemberScope, QStringLiteral("tipo")};
const Table kLivestock{QStringLiteral("CRIACOES"), kMemberScope, QStringLiteral("tipo")};

// The row's naming column when it is the union's, locked when asked.
std::optional<QString> rowLabel(QSqlDatabase db, const Session& s, const Table& t, int id, bool lock)
{
    // Binds the union code for the scope, then the id. With lock, FOR UPDATE holds the row for the
    // rest of the transaction, so other writers to it wait until this write is done. A row of
    // another union returns nothing, the same as a missing row.
    db::Query q = db::exec(db,
                           QStringLiteral("SELECT X.%1 FROM %2 X %3 WHERE X.id = ?%4")
                               .arg(t.label, t.name, t.scope, lock ? QStringLiteral(" FOR UPDATE") : QString()),
                           {s.codStr, id});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

HoldingOutcome writeOnce(QSqlDatabase db, const Session& s, const WriteToken& token, const std::function<int()>& work)
{
    try {
        // applyOnce's outcome is text, so the id goes through QString::number here and back with
        // toInt below.
        const Written w = applyOnce(db, s.codStr, token, [&] { return QString::number(work()); });
        HoldingOutcome r;
        r.ok = true;
        r.id = w.outcome.toInt();
        return r;
    } catch (const Refused& e) {
        return refused(e.message);
    }
}

// Column names with their values; the names are this file's own words.
struct Columns {
    QStringList names;
    QVariantList values;
};

// Inserts a row under its parent (a member, or a property for a crop),
// in the same statement that checks the parent is the union's.
HoldingOutcome include(QSqlDatabase db, const Session& s, const Table& t, const QString& parentColumn, int parent,
                       const Columns& c, const QString& parentGone, const WriteToken& token)
{
    // The parent's table as the FROM of an INSERT ... SELECT: a crop's parent is a property
    // checked through its member, any other row's parent is the member itself. A missing parent or
    // one of another union makes the SELECT yield no row, so nothing is inserted.
    const QString parentFrom =
        t.name == kCrops.name
            ? QStringLiteral("PROPRIEDADES X JOIN DADOS D ON D.id = X.idSocio AND D.cod = ? WHERE X.id = ?")
            : QStringLiteral("DADOS X WHERE X.cod = ? AND X.id = ?");
    QStringList marks;
    for (qsizetype i = 0; i < c.names.size(); ++i)
        marks << QStringLiteral("?");
    // For a crop this gives "INSERT INTO CULTURAS (tipo, ha, safra, idProp) SELECT ?, ?, ?, X.id
    // FROM PROPRIEDADES X JOIN DADOS D ... WHERE X.id = ?"; column values bind first, then the
    // union code and parent id, matching the placeholders' order.
    const QString sql = QStringLiteral("INSERT INTO %1 (%2, %3) SELECT %4, X.id FROM %5")
                            .arg(t.name, c.names.join(QStringLiteral(", ")), parentColumn,
                                 marks.join(QStringLiteral(", ")), parentFrom);
    return writeOnce(db, s, token, [&] {
        db::Query q = db::exec(db, sql, c.values + QVariantList{s.codStr, parent});
        // Zero rows means the parent check failed; throwing rolls back the transaction and returns
        // parentGone.
        if (q.rowsAffected() != 1)
            throw Refused{parentGone};
        return int(q.lastInsertId());
    });
}

HoldingOutcome update(QSqlDatabase db, const Session& s, const Table& t, int id, const Columns& c,
                      const WriteToken& token)
{
    // Column names come only from this file's columns() overloads, never from typed input.
    QStringList sets;
    for (const QString& n : c.names)
        sets << n + QStringLiteral(" = ?");
    const QString sql =
        QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(t.name, sets.join(QStringLiteral(", ")));
    return writeOnce(db, s, token, [&] {
        // The UPDATE filters on id alone; this locked lookup is what confines it to the union's
        // row.
        if (!rowLabel(db, s, t, id, true))
            throw Refused{kRowGone};
        db::exec(db, sql, c.values + QVariantList{id});
        return id;
    });
}

// Asks with the row's own name, then deletes it (after `before`, in the
// same transaction).
HoldingOutcome remove(QSqlDatabase db, const Session& s, Dialogs& dialogs, const Table& t, int id,
                      QString (*question)(const QString&), const WriteToken& token,
                      const std::function<void()>& before = {})
{
    // remove checks permission itself, since it is not reached through checked.
    if (!allowed(s, Area::Members))
        return refused(kNoTabPermission);
    // Id 0 means nothing is selected: the default outcome comes back with no message.
    if (id == 0)
        return {};
    // A token already committed means this delete already happened; its recorded id is returned
    // without asking or deleting again.
    if (const std::optional<QString> done = token.committed(db)) {
        HoldingOutcome r;
        r.ok = true;
        r.id = done->toInt();
        return r;
    }
    // An unlocked read only to name the row in the question; it is read again with a lock inside
    // the transaction.
    const std::optional<QString> label = rowLabel(db, s, t, id, false);
    if (!label)
        return refused(kRowGone);
    // Once the token has started the operator has already answered, so a retry does not ask again.
    // Declining returns the default outcome.
    if (!token.started() && !dialogs.askDestructive(kQuestion, question(*label)))
        return {};
    return writeOnce(db, s, token, [&] {
        if (!rowLabel(db, s, t, id, true))
            throw Refused{kRowGone};
        // before runs after the lock and before the delete; deleteProperty uses it to remove the
        // property's crops first.
        if (before)
            before();
        db::exec(db, QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(t.name), {id});
        return id;
    });
}

std::optional<QString> checkArea(Hectares ha)
{
    // checkAmount's own result is not passed on; any complaint becomes kAreaRange.
    if (checkAmount(ha, kHectaresMax))
        return kAreaRange;
    return std::nullopt;
}

std::optional<QString> checkQuantity(int n)
{
    // Both bounds are inclusive: 0 and kQuantityMax pass.
    if (n < 0 || n > kQuantityMax)
        return kQuantityRange;
    return std::nullopt;
}

// The first text too long for its column, as a message.
std::optional<QString> checkTexts(std::initializer_list<std::tuple<const QString&, int, const char*>> texts)
{
    // Texts are checked in the order given; only the first that fails is reported.
    for (const auto& [value, max, field] : texts)
        if (auto tooLong = text::checkLength(value, max, QString::fromUtf8(field)))
            return tooLong;
    return std::nullopt;
}

std::optional<QString> check(const Property& p)
{
    // Texts are checked before the area, so a bad text hides a bad area in the message.
    if (auto bad = checkTexts({{p.itr, 10, "Inscr. ITR"}, {p.incra, 15, "Inscr. Incra"},
                               {p.matricula, 15, "Matrícula"}, {p.tipo, 10, "Propriedade"}}))
        return bad;
    return checkArea(p.ha);
}

std::optional<QString> check(const Crop& c)
{
    if (auto bad = checkTexts({{c.tipo, 20, "Tipo"}}))
        return bad;
    return checkArea(c.ha);
}

std::optional<QString> check(const Possession& p)
{
    if (auto bad = checkTexts({{p.tipo, 25, "Tipo"}, {p.descricao, 30, "Descrição"}}))
        return bad;
    return checkQuantity(p.quantidade);
}

std::optional<QString> check(const Livestock& l)
{
    if (auto bad = checkTexts({{l.tipo, 25, "Tipo"}}))
        return bad;
    return checkQuantity(l.quantidade);
}

Columns columns(const Property& p)
{
    return {{QStringLiteral("itr"), QStringLiteral("incra"), QStringLiteral("matricula"), QStringLiteral("ha"),
             QStringLiteral("tipo")},
            {p.itr, p.incra, p.matricula, p.ha.toSql(), p.tipo}};
}

Columns columns(const Crop& c)
{
    return {{QStringLiteral("tipo"), QStringLiteral("ha"), QStringLiteral("safra")},
            {c.tipo, c.ha.toSql(), c.safra == 0 || c.safra == 1 ? c.safra : -1}};
}

Columns columns(const Possession& p)
{
    return {{QStringLiteral("tipo"), QStringLiteral("descricao"), QStringLiteral("quantidade")},
            {p.tipo, p.descricao, p.quantidade}};
}

Columns columns(const Livestock& l)
{
    return {{QStringLiteral("tipo"), QStringLiteral("quantidade")}, {l.tipo, l.quantidade}};
}

// The checks every write shares, then the write itself.
template <class Row, class Write>
HoldingOutcome checked(const Session& s, const Row& row, Write write)
{
    // Permission comes before the row checks, so a user without the Members area sees only that
    // refusal.
    if (!allowed(s, Area::Members))
        return refused(kNoTabPermission);
    if (auto bad = check(row))
        return refused(*bad);
    return write();
}

std::optional<Hectares> sum(const QVariant& v)
{
    // SUM over no rows is NULL; that becomes nullopt, not zero.
    if (v.isNull())
        return std::nullopt;
    return Money::fromSql(v);
}

}  // namespace

std::optional<Hectares> readHectares(QStringView typed)
{
    // The amount reader's own messages speak of reais: an area gets its own.
    const TypedAmount ha = readAmount(typed, kHectaresMax, EmptyAmount::Zero);
    // Any reading failure gives nullopt; the reader's own message is dropped.
    if (!ha.ok())
        return std::nullopt;
    return ha.value;
}

QString hectaresText(Hectares ha)
{
    return ha.toPlain();
}

std::optional<int> readQuantity(QStringView typed)
{
    const QStringView t = typed.trimmed();
    // An empty box reads as zero.
    if (t.isEmpty())
        return 0;
    bool ok = false;
    // Read as 64-bit so a long number fails the range test instead of wrapping when cast to int.
    const qlonglong n = t.toLongLong(&ok);
    if (!ok || n < 0 || n > kQuantityMax)
        return std::nullopt;
    return int(n);
}

const QStringList& tenureNames()
{
    // Same order as tenureValues: the name at index i goes with the value at index i.
    static const QStringList l{QStringLiteral("Própria"), QStringLiteral("Arrendada"), QStringLiteral("Comodato")};
    return l;
}

const QStringList& tenureValues()
{
    static const QStringList l{QStringLiteral("PRÓPRIA"), QStringLiteral("ARRENDADA"), QStringLiteral("COMODATO")};
    return l;
}

const QStringList& cropTypes()
{
    static const QStringList l{
        QString(),
        QStringLiteral("ACÁCIA-NEGRA"),
        QStringLiteral("AGROINDÚSTRIAS"),
        QStringLiteral("AIPIM"),
        QStringLiteral("ARROZ"),
        QStringLiteral("ARTESANATO"),
        QStringLiteral("AVIÁRIOS "),
        QStringLiteral("EUCALIPTO"),
        QStringLiteral("FEIJÃO"),
        QStringLiteral("FLORICULTURA "),
        QStringLiteral("FRUTAS"),
        QStringLiteral("FRUTÍFERAS "),
        QStringLiteral("FUMO"),
        QStringLiteral("GALINHA DE POSTURA "),
        QStringLiteral("LEGUMES"),
        QStringLiteral("MILHO"),
        QStringLiteral("MORANGO"),
        QStringLiteral("OUTROS"),
        QStringLiteral("PINUS"),
        QStringLiteral("PISCICULTURA"),
        QStringLiteral("SOJA"),
        QStringLiteral("VERDURAS"),
    };
    return l;
}

const QStringList& possessionTypes()
{
    static const QStringList l{QStringLiteral("ASSOCIADO A COOPERATIVA"), QStringLiteral("AUTOMÓVEL"),
                               QStringLiteral("CAMINHÃO"), QStringLiteral("CASA PRÓPRIA"), QStringLiteral("GALPÃO"),
                               QStringLiteral("MAQUINÁRIO AGRÍCOLA"), QStringLiteral("OUTROS")};
    return l;
}

const QStringList& livestockTypes()
{
    static const QStringList l{QStringLiteral("ABELHAS"), QStringLiteral("AVES"),    QStringLiteral("BOVINO"),
                               QStringLiteral("CABRAS"),  QStringLiteral("CAVALOS"), QStringLiteral("GALINHA"),
                               QStringLiteral("OUTROS"),  QStringLiteral("OVELHAS"), QStringLiteral("PEIXES"),
                               QStringLiteral("SUINO")};
    return l;
}

const QStringList& harvestNames()
{
    static const QStringList l{QStringLiteral("Safra"), QStringLiteral("Safrinha")};
    return l;
}

QString harvestText(int safra)
{
    // QList::value gives an empty text for any index outside 0..1, including the -1 of no harvest.
    return harvestNames().value(safra);
}

namespace {

QVariantMap memberParams(const Session& s, int idSocio)
{
    // Named parameters for the qry* datasets: the member id and the union code.
    return {{QStringLiteral("idSocio"), idSocio}, {QStringLiteral("codStr"), s.codStr}};
}

QString text(const db::Query& q, const char* column)
{
    return q.value(QLatin1String(column)).toString();
}

int number(const db::Query& q, const char* column)
{
    return q.value(QLatin1String(column)).toInt();
}

}  // namespace

QList<Property> loadProperties(QSqlDatabase db, const Session& s, int idSocio)
{
    QList<Property> l;
    // Missing permission or no member selected give an empty list with no message; loadHoldings is
    // what reports the permission refusal.
    if (!allowed(s, Area::Members) || idSocio == 0)
        return l;
    db::Query q = db::openDataset(db, QStringLiteral("qryPropriedades"), memberParams(s, idSocio));
    while (q.next())
        l << Property{number(q, "id"), text(q, "itr"), text(q, "incra"), text(q, "matricula"),
                      Money::fromSql(q.value(QStringLiteral("ha"))), text(q, "tipo")};
    return l;
}

QList<Possession> loadPossessions(QSqlDatabase db, const Session& s, int idSocio)
{
    QList<Possession> l;
    if (!allowed(s, Area::Members) || idSocio == 0)
        return l;
    db::Query q = db::openDataset(db, QStringLiteral("qryPosses"), memberParams(s, idSocio));
    while (q.next())
        l << Possession{number(q, "id"), text(q, "tipo"), text(q, "descricao"), number(q, "quantidade")};
    return l;
}

QList<Livestock> loadLivestock(QSqlDatabase db, const Session& s, int idSocio)
{
    QList<Livestock> l;
    if (!allowed(s, Area::Members) || idSocio == 0)
        return l;
    db::Query q = db::openDataset(db, QStringLiteral("qryCriacoes"), memberParams(s, idSocio));
    while (q.next())
        l << Livestock{number(q, "id"), text(q, "tipo"), number(q, "quantidade")};
    return l;
}

Holdings loadHoldings(QSqlDatabase db, const Session& s, int idSocio)
{
    Holdings h;
    if (!allowed(s, Area::Members)) {
        h.message = kNoTabPermission;
        return h;
    }
    // ok is set even for idSocio 0, where the three loads return empty lists.
    h.ok = true;
    h.properties = loadProperties(db, s, idSocio);
    h.possessions = loadPossessions(db, s, idSocio);
    h.livestock = loadLivestock(db, s, idSocio);
    return h;
}

QList<Crop> loadCrops(QSqlDatabase db, const Session& s, int idProp)
{
    QList<Crop> crops;
    if (!allowed(s, Area::Members) || idProp == 0)
        return crops;
    db::Query q = db::exec(db,
                           QStringLiteral("SELECT X.id, X.idProp, X.tipo, X.ha, X.safra FROM CULTURAS X ")
                               + kCrops.scope + QStringLiteral(" WHERE X.idProp = ? ORDER BY X.id"),
                           {s.codStr, idProp});
    while (q.next()) {
        // A NULL harvest becomes -1, the same value columns() stores for an unknown harvest.
        const QVariant safra = q.value(4);
        crops << Crop{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), Money::fromSql(q.value(3)),
                      safra.isNull() ? -1 : safra.toInt()};
    }
    return crops;
}

Totals loadTotals(QSqlDatabase db, const Session& s, int idSocio, int idProp)
{
    Totals t;
    // A member without properties has nothing to sum: no statement at all.
    if (!allowed(s, Area::Members) || idSocio == 0)
        return t;
    // The four sums of the screen in one round trip.
    const QString harvest = QStringLiteral("(SELECT SUM(X.ha) FROM CULTURAS X ") + kCrops.scope
                            + QStringLiteral(" WHERE X.safra = %1 AND X.idProp = ? AND P.idSocio = ?)");
    // Ten values in placeholder order; each scope's union code comes before its WHERE values:
    // (cod, member) for the total area, (cod, member) for the cultivated area, then (cod,
    // property, member) for harvest 0 and again for harvest 1. The harvest sums count only crops
    // of idProp that belong to idSocio.
    db::Query q = db::exec(
        db,
        QStringLiteral("SELECT (SELECT SUM(X.ha) FROM PROPRIEDADES X ") + kMemberScope
            + QStringLiteral(" WHERE X.idSocio = ?), (SELECT SUM(C.ha) FROM PROPRIEDADES X ") + kMemberScope
            + QStringLiteral(" JOIN CULTURAS C ON C.idProp = X.id WHERE X.idSocio = ?), ") + harvest.arg(0)
            + QStringLiteral(", ") + harvest.arg(1),
        {s.codStr, idSocio, s.codStr, idSocio, s.codStr, idProp, idSocio, s.codStr, idProp, idSocio});
    if (q.next()) {
        t.area = sum(q.value(0));
        t.cultivated = sum(q.value(1));
        t.safra = sum(q.value(2));
        t.safrinha = sum(q.value(3));
    }
    return t;
}

HoldingOutcome includeProperty(QSqlDatabase db, const Session& s, int idSocio, const Property& p,
                               const WriteToken& token)
{
    // The save-first refusal is given only with permission; without it checked refuses for
    // permission instead.
    if (allowed(s, Area::Members) && idSocio == 0)
        return refused(kSaveMemberFirst);
    return checked(s, p, [&] {
        return include(db, s, kProperties, QStringLiteral("idSocio"), idSocio, columns(p), kMemberGone, token);
    });
}

HoldingOutcome includeCrop(QSqlDatabase db, const Session& s, int idProp, const Crop& c, const WriteToken& token)
{
    // A crop needs a saved property chosen first; as above, this refusal is given only with
    // permission.
    if (allowed(s, Area::Members) && idProp == 0)
        return refused(kPropertyFirst);
    return checked(s, c, [&] {
        return include(db, s, kCrops, QStringLiteral("idProp"), idProp, columns(c), kRowGone, token);
    });
}

HoldingOutcome includePossession(QSqlDatabase db, const Session& s, int idSocio, const Possession& p,
                                 const WriteToken& token)
{
    if (allowed(s, Area::Members) && idSocio == 0)
        return refused(kSaveMemberFirst);
    return checked(s, p, [&] {
        return include(db, s, kPossessions, QStringLiteral("idSocio"), idSocio, columns(p), kMemberGone, token);
    });
}

HoldingOutcome includeLivestock(QSqlDatabase db, const Session& s, int idSocio, const Livestock& l,
                                const WriteToken& token)
{
    if (allowed(s, Area::Members) && idSocio == 0)
        return refused(kSaveMemberFirst);
    return checked(s, l, [&] {
        return include(db, s, kLivestock, QStringLiteral("idSocio"), idSocio, columns(l), kMemberGone, token);
    });
}

HoldingOutcome updateProperty(QSqlDatabase db, const Session& s, const Property& p, const WriteToken& token)
{
    // Updates need no parent id: the row's id and the union scope are enough.
    return checked(s, p, [&] { return update(db, s, kProperties, p.id, columns(p), token); });
}

HoldingOutcome updateCrop(QSqlDatabase db, const Session& s, const Crop& c, const WriteToken& token)
{
    return checked(s, c, [&] { return update(db, s, kCrops, c.id, columns(c), token); });
}

HoldingOutcome updatePossession(QSqlDatabase db, const Session& s, const Possession& p, const WriteToken& token)
{
    return checked(s, p, [&] { return update(db, s, kPossessions, p.id, columns(p), token); });
}

HoldingOutcome updateLivestock(QSqlDatabase db, const Session& s, const Livestock& l, const WriteToken& token)
{
    return checked(s, l, [&] { return update(db, s, kLivestock, l.id, columns(l), token); });
}

QString deletePropertyQuestion(const QString& itr)
{
    // The question mentions the crops because deleteProperty removes them in the same transaction.
    return QStringLiteral("Você deseja excluir a propriedade ITR ") + itr + QStringLiteral(" e todas suas culturas?");
}

QString deleteCropQuestion(const QString& tipo)
{
    return QStringLiteral("Você deseja excluir a área ") + tipo + QStringLiteral("?");
}

QString deletePossessionQuestion(const QString& tipo)
{
    return QStringLiteral("Você deseja excluir a posse ") + tipo + QStringLiteral("?");
}

QString deleteLivestockQuestion(const QString& tipo)
{
    return QStringLiteral("Você deseja excluir a criação ") + tipo + QStringLiteral("?");
}

HoldingOutcome deleteProperty(QSqlDatabase db, const Session& s, Dialogs& dialogs, int id, const WriteToken& token)
{
    // Crops are deleted first, inside the transaction and after the property row is locked, so a
    // refusal leaves both the property and its crops in place.
    return remove(db, s, dialogs, kProperties, id, deletePropertyQuestion, token,
                  [&] { db::exec(db, QStringLiteral("DELETE FROM CULTURAS WHERE idProp = ?"), {id}); });
}

HoldingOutcome deleteCrop(QSqlDatabase db, const Session& s, Dialogs& dialogs, int id, const WriteToken& token)
{
    return remove(db, s, dialogs, kCrops, id, deleteCropQuestion, token);
}

HoldingOutcome deletePossession(QSqlDatabase db, const Session& s, Dialogs& dialogs, int id, const WriteToken& token)
{
    return remove(db, s, dialogs, kPossessions, id, deletePossessionQuestion, token);
}

HoldingOutcome deleteLivestock(QSqlDatabase db, const Session& s, Dialogs& dialogs, int id, const WriteToken& token)
{
    return remove(db, s, dialogs, kLivestock, id, deleteLivestockQuestion, token);
}

}  // namespace qv::members
