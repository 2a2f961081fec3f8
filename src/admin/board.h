#pragma once
// The union's board of directors and fiscal council (table Diretoria), one
// row per union, read by the membership card and the cash-flow report.

#include <QSqlDatabase>
#include <QString>
#include <optional>

#include "admin/outcome.h"

namespace qv::admin {

// The eight names, upper case.
struct Board {
    QString presidente;  // "Presidente:"
    QString vice;        // "Vice Presidente:"
    QString tesoureiro;  // "Tesoureiro:"
    QString secretario;  // "Secretário Geral:"
    QString fiscal1;     // "Conselho Fiscal 1:" ... 4
    QString fiscal2;
    QString fiscal3;
    QString fiscal4;
    bool operator==(const Board&) const = default;
};

// Each name holds 100 characters.
inline constexpr int kBoardNameMax = 100;

// The union's row; nullopt when it has none yet.
std::optional<Board> loadBoard(QSqlDatabase db, const QString& codStr);

// "Salvar": the union's row, created on its first save (never a second
// one, however many workstations save at once). Names are stored in upper
// case; an emptied field stores an empty name. Needs the settings area.
Outcome saveBoard(QSqlDatabase db, const Session& s, const Board& b, const WriteToken& token = WriteToken());

}  // namespace qv::admin
