/*
 * Reads and writes the union's one Diretoria row through kFields, which pairs each column with its
 * field caption and a pointer to the Board member it fills. Loading and saving both walk kFields
 * in the same order, so the column list in loadBoard's SELECT has to follow it. A save upper-cases
 * and length-checks every name, then hands the full column and value lists to upsertUnionRow
 * inside applyWrite.
 */
#include "admin/board.h"

#include <QStringList>
#include <QVariantList>

#include "db/database.h"
#include "db/text.h"

namespace qv::admin {

namespace {

// Columns of Diretoria with the captions of their fields, in order.
struct Field {
    const char* column;
    const char* caption;
    // A pointer to member: b.*member reaches the field, so one loop serves all eight names.
    QString Board::*member;
};
// Values are read by position: index 0 is Presidente and index 7 is Fiscal4, matching the SELECT.
const Field kFields[] = {
    {"Presidente", "Presidente", &Board::presidente},   {"Vice", "Vice Presidente", &Board::vice},
    {"Tesoureiro", "Tesoureiro", &Board::tesoureiro},   {"Secretario", "Secretário Geral", &Board::secretario},
    {"Fiscal1", "Conselho Fiscal 1", &Board::fiscal1}, {"Fiscal2", "Conselho Fiscal 2", &Board::fiscal2},
    {"Fiscal3", "Conselho Fiscal 3", &Board::fiscal3}, {"Fiscal4", "Conselho Fiscal 4", &Board::fiscal4},
};

}  // namespace

std::optional<Board> loadBoard(QSqlDatabase db, const QString& codStr)
{
    db::Query q = db::exec(db,
                           QStringLiteral("SELECT Presidente, Vice, Tesoureiro, Secretario, Fiscal1, Fiscal2, "
                                          "Fiscal3, Fiscal4 FROM Diretoria WHERE codstr = ?"),
                           {codStr});
    // No row for this codstr yet.
    if (!q.next())
        return std::nullopt;
    Board b;
    int i = 0;
    for (const Field& f : kFields)
        b.*f.member = q.value(i++).toString();
    return b;
}

Outcome saveBoard(QSqlDatabase db, const Session& s, const Board& b, const WriteToken& token)
{
    if (!allowed(s, Area::Settings))
        return refused(kNoUpdatePermission);
    QStringList columns;
    QVariantList values;
    for (const Field& f : kFields) {
        // The length is checked on the upper-cased name. A refusal names the field by its caption,
        // such as "Secretário Geral".
        const QString name = (b.*f.member).toUpper();
        // The first name over kBoardNameMax stops the whole save before anything is written. All
        // eight columns are sent on every save, so an emptied field stores an empty name.
        if (auto m = text::checkLength(name, kBoardNameMax, QString::fromUtf8(f.caption)))
            return refused(*m);
        columns << QLatin1String(f.column);
        values << name;
    }
    // codstr is unique: the first save of two at once inserts, the other
    // updates the same row.
    return applyWrite(db, s, token, [&] {
        upsertUnionRow(db, QStringLiteral("Diretoria"), s.codStr, columns, values);
    });
}

}  // namespace qv::admin
