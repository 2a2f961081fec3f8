#pragma once
// The standing lists of a union's active members that the search blocks
// walk (qryConsulta, qryConsulta2, qryConsulta3): fetched whole with one
// query, then searched in memory. Each list keeps one sorted index per
// search key, so finding the first member whose name, CPF or registration
// number begins with what was typed is a binary search, as quick for
// 50,000 members as for 50.

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <array>
#include <optional>

namespace qv::members {

enum class SearchKey { Nome = 0, Cpf = 1, Matricula = 2 };

// "Digite o Nome abaixo para pesquisar", ... for the key chosen.
QString searchPrompt(SearchKey key);

// A text as the search compares and orders it: each character as its base
// letter in upper case ("Conceição" -> "CONCEICAO"), as the server's
// collation orders "order by nome". Equal folded values keep id order.
QString searchFold(const QString& text);

inline const QString kArrearsWarning = QStringLiteral("Aviso! Este sócio esta Inadimplente.");

class MemberList {
public:
    MemberList() = default;
    // The union's active members as the named standing list selects them,
    // in one query. Throws db::DbError.
    static MemberList load(QSqlDatabase db, const QString& dataset, const QString& codStr);
    // A list from rows already at hand; `columns` must name id, nome, cpf
    // and matricula.
    static MemberList fromRows(QStringList columns, QVector<QVariantList> rows);

    int size() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.isEmpty(); }
    const QStringList& columns() const { return columns_; }
    int column(const QString& name) const { return columns_.indexOf(name); }
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString& column) const { return value(row, this->column(column)); }
    int id(int row) const;
    QString text(int row, SearchKey key) const;
    // Row of the member, -1 when he is not listed.
    int rowOfId(int id) const;

    // Rows in the order of the key's index.
    int rowAt(SearchKey key, int position) const;
    int positionOf(SearchKey key, int row) const;

    // Position, in the key's order, of the first member whose value begins
    // with `text`, whatever the accents and letter case of either ("JOAO"
    // finds "JOÃO"). An empty text finds the first member by name or CPF
    // and nothing by registration number; -1 when nothing matches, so the
    // caller's cursor stays where it was.
    int locate(SearchKey key, const QString& text) const;

    // The warning for a member picked from a drop-down of this list when
    // his standing flag is 0.
    std::optional<QString> arrearsWarning(int row) const;

private:
    struct Index {
        QVector<int> rows;       // position -> row
        QVector<int> positions;  // row -> position
        QVector<QString> keys;   // folded value at each position, ascending
    };
    void buildIndexes();
    const Index& index(SearchKey key) const { return indexes_[std::size_t(key)]; }

    QStringList columns_;
    QVector<QVariantList> rows_;
    std::array<int, 3> keyColumn_{-1, -1, -1};
    int idColumn_ = -1;
    std::array<Index, 3> indexes_;
    QHash<int, int> rowOfId_;
};

}  // namespace qv::members
