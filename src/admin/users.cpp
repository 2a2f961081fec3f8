#include "admin/users.h"

#include "db/database.h"

namespace qv::admin {

QString userNameTakenMessage(const QString& existing)
{
    return QStringLiteral("Já existe o usuário ") + existing
           + QStringLiteral(" neste sindicato. Escolha outro nome: maiúsculas, minúsculas, acentos e espaços no "
                            "final não diferenciam um usuário de outro.");
}

std::optional<QString> checkNewUserName(QSqlDatabase db, const Session& s, const QString& nome)
{
    const QVariant existing =
        db::scalar(db, QStringLiteral("SELECT nome FROM Usa WHERE codStr = ? AND nome = ? ORDER BY id LIMIT 1"),
                   {s.codStr, nome});
    if (!existing.isValid())
        return std::nullopt;
    return userNameTakenMessage(existing.toString());
}

}  // namespace qv::admin
